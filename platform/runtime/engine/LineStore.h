// SPDX-License-Identifier: MIT
#pragma once
// The bytes and the index of a line list (TStrings), as the engine works on them: each line's
// bytes lie in one store, and its entry says where. A line may also be made of a few first bytes
// in the store and a rest read from another list's store (TStrings::FillSharing).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct LineEntry {
  // Marks an entry whose line lies whole in the store.
  static constexpr std::uint32_t kOwnLine = UINT32_MAX;
  std::uint64_t offset;
  std::uint32_t length;
  // kOwnLine, or where the line's first bytes lie in the store (a count byte, then the bytes);
  // the line goes on with length bytes at offset in the store it shares.
  std::uint32_t prefix = kOwnLine;
};

struct LineStore {
  std::string bytes;
  // The lines' entries are index[head] on: a line deleted near the front moves the entries
  // before it, so taking out the first of a million lines moves nothing.
  std::vector<LineEntry> index;
  std::size_t head = 0;
  // The bytes of all lines together.
  std::uint64_t liveBytes = 0;

  std::size_t Count() const { return index.size() - head; }
  // An own line's bytes.
  std::string_view Line(const LineEntry& e) const { return {bytes.data() + e.offset, e.length}; }
  // Drops the room in front of the entries, before work on all of them.
  void DropHead() {
    if (head == 0) return;
    index.erase(index.begin(), index.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }
};

// Lines that each lie whole in one store, as the engine reads them for a pass over a list or a
// write: the store's bytes, the lines' entries, and their bytes together.
struct LineSpan {
  const char* bytes = nullptr;
  std::span<const LineEntry> entries;
  std::uint64_t byteCount = 0;

  std::size_t Count() const { return entries.size(); }
  std::string_view operator[](std::size_t i) const {
    return {bytes + entries[i].offset, entries[i].length};
  }
};

// Makes line i of a list being filled: appends its bytes to out.
using LineMaker = std::function<void(std::size_t i, std::string& out)>;

// Free entries kept in front of a large list's entries: a sixty-fourth of them, so a line added
// near the front moves few entries.
inline std::size_t FrontRoomFor(std::size_t lines) {
  return lines / 64;
}
