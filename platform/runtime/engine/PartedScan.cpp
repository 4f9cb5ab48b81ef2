// SPDX-License-Identifier: MIT
// A large file scanned in parts at once (LineScan.h), each part a stretch (StretchScan.h), each
// part after the first through an open of its own, each from a line start, each putting its
// lines' numbers straight into its share of one room: fresh memory touched line by line costs a
// reader more than the lines themselves.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StretchScan.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/FastEngine.h"

namespace {

// Where the first line that begins at or after an offset begins; nullopt when none does.
std::optional<std::uint64_t> LineFrom(TextFile& file, std::uint64_t offset) {
  if (offset == 0) return 0;
  file.SeekLine(offset - 1);
  std::string block(64 * 1024, '\0');
  for (std::uint64_t at = offset - 1;;) {
    const std::size_t n = file.ReadBytes(block.data(), block.size());
    if (n == 0) return std::nullopt;
    if (const auto* lf = static_cast<const char*>(std::memchr(block.data(), '\n', n)))
      return at + static_cast<std::uint64_t>(lf - block.data()) + 1;
    at += n;
  }
}

}  // namespace

bool FastEngine::ScanInParts(TextFile& file, const std::string& name, ScannedLines& lines,
                             const LineValueMaker& makeValue, ScanEnd& end) const {
  const std::optional<FileStamp> stamp = file.Stamp();
  // One part (a test's limit) reads the file whole.
  if (Limits().parts == 1 || !stamp || stamp->size < 0 ||
      static_cast<std::uint64_t>(stamp->size) < std::max<std::size_t>(2, Limits().partedReadBytes))
    return false;
  const auto size = static_cast<std::uint64_t>(stamp->size);
  const std::size_t parts = std::max<std::size_t>(2, PartsFor(size, size, Pass::kPlain));
  // Where each part begins: at the first line start in its share of the bytes, or after the part
  // before when that holds a long line. When no line starts after a share, there are no more.
  std::vector<std::uint64_t> from{0};
  std::vector<std::unique_ptr<TextFile>> others;
  try {
    for (std::size_t p = 1; p < parts; ++p) {
      const std::uint64_t share = std::max(size * p / parts, from.back() + 1);
      auto other = std::make_unique<TextFile>(name);
      other->Reset();
      if (other->Stamp() != stamp) return false;
      const std::optional<std::uint64_t> line = LineFrom(*other, share);
      if (!line) break;
      other->SeekLine(*line);
      from.push_back(*line);
      others.push_back(std::move(other));
    }
  } catch (const EInOutError&) {
    return false;
  }
  if (others.empty()) return false;
  from.push_back(UINT64_MAX);

  const std::size_t n = others.size() + 1;
  // Each part's share of the room the caller made, by its share of the bytes.
  const std::size_t room = std::min(lines.values.capacity(), lines.starts.capacity());
  lines.values.resize(room);
  lines.starts.resize(room);
  std::vector<std::size_t> quota(n + 1, room);
  for (std::size_t p = 0; p < n; ++p)
    quota[p] = static_cast<std::size_t>(static_cast<double>(room) * static_cast<double>(from[p]) /
                                        static_cast<double>(size));
  std::vector<ScanOutput> outs(n);
  for (std::size_t p = 0; p < n; ++p) {
    outs[p].values = lines.values.data() + quota[p];
    outs[p].starts = lines.starts.data() + quota[p];
    outs[p].room = quota[p + 1] - quota[p];
  }
  std::vector<ScanEnd> ends(n);
  RunParts(n, [&](std::size_t p) {
    // A part counts its lines in an output of its own, not beside the others' in one cache line.
    ScanOutput out = std::move(outs[p]);
    ends[p] = ScanStretch(p == 0 ? file : *others[p - 1], from[p + 1], out, makeValue());
    outs[p] = std::move(out);
  });
  // The parts up to the first that stops short of its limit are the file as a load reads it; what
  // the parts after it read is not part of it.
  std::size_t last = 0;
  while (last + 1 < n && ends[last].goesOn) ++last;
  const bool overflowed = std::any_of(outs.begin(), outs.begin() + last + 1,
                                      [](const ScanOutput& o) { return !o.moreValues.empty(); });
  if (!overflowed) {
    // Each part's lines move up to where the lines before them end.
    std::size_t at = outs[0].used;
    for (std::size_t p = 1; p <= last; ++p) {
      const ScanOutput& o = outs[p];
      std::memmove(lines.values.data() + at, o.values, o.used * sizeof(std::uint64_t));
      std::memmove(lines.starts.data() + at, o.starts, o.used * sizeof(std::uint64_t));
      at += o.used;
    }
    lines.values.resize(at);
    lines.starts.resize(at);
  } else {
    // A part had more lines than its share: all are put together anew.
    std::vector<std::uint64_t> values, starts;
    for (std::size_t p = 0; p <= last; ++p) {
      const ScanOutput& o = outs[p];
      values.insert(values.end(), o.values, o.values + o.used);
      values.insert(values.end(), o.moreValues.begin(), o.moreValues.end());
      starts.insert(starts.end(), o.starts, o.starts + o.used);
      starts.insert(starts.end(), o.moreStarts.begin(), o.moreStarts.end());
    }
    lines.values.swap(values);
    lines.starts.swap(starts);
  }
  end = ends[last];
  return true;
}
