// SPDX-License-Identifier: MIT
// The fast engine's parted paths on small inputs: every threshold is set low through the engine's
// seam and the first byte of the input picks the part count (1 to 8), so an input of a few
// hundred bytes is sorted, proven in order, filled, written and scanned in parts. Each answer is
// checked against the line rules (the scan) and against the reference engine (the rest).
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/LineScan.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

namespace {

EngineLimits LowLimits(std::size_t parts) {
  return {.parts = parts,
          .bytesPerPart = 16,
          .bucketSortBytes = 128,
          .bytesPerBucket = 24,
          .releaseBytes = 64,
          .twoPartWriteBytes = 32,
          .writeBufferBytes = 24,
          .partedReadBytes = 48,
          .twoSidedMergeLines = 8,
          .closeBesideBytes = 1 << 30,
          .readAheadBytes = 0};
}

struct Outcome {
  std::vector<std::string> sorted, filled;
  std::string written;
  std::vector<std::uint64_t> values, starts;
  bool ctrlZ = false;
  bool operator==(const Outcome&) const = default;
};

std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.Get(i));
  return lines;
}

Outcome Run(const std::vector<std::string>& lines) {
  Outcome o;
  TStrings sorted{LineOrder{10}};
  sorted.BeginUpdate();
  for (const std::string& line : lines) sorted.Add(line);
  sorted.EndUpdate();
  o.sorted = Lines(sorted);
  TStrings filled;
  filled.Fill(lines.size(), 64, [&](std::size_t i, std::string& out) { out += lines[i]; });
  o.filled = Lines(filled);

  TextFile out("written.ddt");
  out.Rewrite();
  out.WriteLns(sorted, {});
  out.Close();
  o.written = ReadWholeFile("written.ddt");

  TextFile in("input.ddt");
  ScannedLines scanned;
  scanned.values.reserve(lines.size() / 2);
  scanned.starts.reserve(lines.size() / 2);
  const ScanEnd end = ScanLines(in, "input.ddt", scanned, [] {
    return [](std::string_view line) { return std::hash<std::string_view>{}(line); };
  });
  o.values = scanned.values;
  o.starts = scanned.starts;
  o.ctrlZ = end.ctrlZ;
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    EnterScratchFolder();
    SetCollationLocale("es_ES");
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  const std::size_t parts = 1 + data[0] % 8;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  WriteWholeFile("input.ddt", bytes);
  const ReferenceRead rules = ReadByTheRules(bytes);
  std::vector<std::string> lines;
  for (const ReferenceLine& line : rules.lines) lines.push_back(line.text);

  Outcome reference, fast;
  {
    EngineForTests engine(MakeReferenceEngine());
    reference = Run(lines);
  }
  {
    EngineForTests engine(MakeFastEngine(LowLimits(parts)));
    fast = Run(lines);
  }
  FUZZ_CHECK(fast.sorted == reference.sorted, "the parted sort gives another order");
  FUZZ_CHECK(fast.filled == reference.filled, "the parted fill gives other lines");
  FUZZ_CHECK(fast.written == reference.written, "the parted write gives other bytes");
  FUZZ_CHECK(fast.values == reference.values && fast.starts == reference.starts &&
                 fast.ctrlZ == reference.ctrlZ,
             "the parted scan gives other lines");
  // The scan is the line rules' reading.
  FUZZ_CHECK(reference.values.size() == rules.lines.size(), "the scan reads other lines");
  for (std::size_t i = 0; i < rules.lines.size(); ++i) {
    FUZZ_CHECK(reference.values[i] == std::hash<std::string_view>{}(rules.lines[i].text) &&
                   reference.starts[i] == rules.lines[i].offset,
               "a scanned line differs from the rules");
  }
  FUZZ_CHECK(reference.starts.back() == rules.end, "the scan ends elsewhere");
  FUZZ_CHECK(reference.ctrlZ == (rules.end < bytes.size()), "the byte 26 end is not told");
  return 0;
}
