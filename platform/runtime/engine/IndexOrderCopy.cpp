// SPDX-License-Identifier: MIT
// The copy of a store's lines in the order of its index, in parts: writing a sorted list,
// building its shown lines and freeing it then read the memory straight through.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/runtime/engine/FastJobs.h"

std::string CopyInIndexOrderInParts(LineStore& store, const Engine& engine) {
  store.DropHead();
  const std::size_t n = store.index.size();
  // With room for some more lines, so the next addition does not copy the whole store.
  std::string ordered;
  ordered.reserve(store.liveBytes + store.liveBytes / 32);  // throws: the store stays as it is
  engine.AdviseLarge(ordered.data(), ordered.capacity());
  ordered.resize(store.liveBytes);
  store.index.reserve(n + n / 32 + FrontRoomFor(n));
  const std::size_t parts = engine.PartsFor(store.liveBytes, n, Pass::kBusy);
  // Each part copies its lines to where the lines before it end.
  std::vector<std::uint64_t> start(parts + 1, 0);
  for (std::size_t p = 0; p < parts; ++p) {
    std::uint64_t bytes = 0;
    for (std::size_t i = n * p / parts; i < n * (p + 1) / parts; ++i)
      bytes += store.index[i].length;
    start[p + 1] = start[p] + bytes;
  }
  engine.RunParts(parts, [&](std::size_t p) {
    std::uint64_t to = start[p];
    for (std::size_t i = n * p / parts; i < n * (p + 1) / parts; ++i) {
      LineEntry& e = store.index[i];
      std::memcpy(ordered.data() + to, store.bytes.data() + e.offset, e.length);
      e.offset = to;
      to += e.length;
    }
  });
  store.bytes.swap(ordered);
  const std::size_t room = FrontRoomFor(n);
  if (room > 0) {
    store.index.insert(store.index.begin(), room, LineEntry{0, 0});
    store.head = room;
  }
  return ordered;
}
