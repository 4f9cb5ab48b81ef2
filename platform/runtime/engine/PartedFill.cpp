// SPDX-License-Identifier: MIT
// The fill of a large list in parts: each part measures its lines, then makes them again straight
// into their place in the store, so the lines are made twice but never held twice.
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/runtime/engine/FastJobs.h"

void FillInParts(LineStore& store, std::size_t count, std::size_t bytesHint, const LineMaker& make,
                 const Engine& engine) {
  const std::size_t parts = engine.PartsFor(bytesHint, count, Pass::kBusy);
  auto first = [&](std::size_t p) { return count * p / parts; };
  if (parts == 1) {
    // A small list: made once, straight into the store.
    store.bytes.reserve(bytesHint + bytesHint / 32);
    store.index.reserve(count + count / 32);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t before = store.bytes.size();
      make(i, store.bytes);
      if (store.bytes.size() - before > UINT32_MAX) throw std::length_error("line too long");
      store.index.push_back({before, static_cast<std::uint32_t>(store.bytes.size() - before)});
    }
    store.liveBytes = store.bytes.size();
    return;
  }
  // Each part measures its lines, then makes them again straight into their place in the
  // store: the lines are made twice, but never held twice.
  std::vector<std::vector<std::uint32_t>> lengths(parts);
  std::vector<std::uint64_t> partBytes(parts, 0);
  // Each part counts into its own locals and hands them over at its end: parts writing side by
  // side into one cache line would take turns at it for every line.
  engine.RunParts(parts, [&](std::size_t p) {
    std::string line;
    std::vector<std::uint32_t> measured;
    measured.reserve(first(p + 1) - first(p));
    std::uint64_t bytes = 0;
    for (std::size_t i = first(p); i < first(p + 1); ++i) {
      line.clear();
      make(i, line);
      if (line.size() > UINT32_MAX) throw std::length_error("line too long");
      measured.push_back(static_cast<std::uint32_t>(line.size()));
      bytes += line.size();
    }
    lengths[p].swap(measured);
    partBytes[p] = bytes;
  });
  std::vector<std::uint64_t> start(parts + 1, 0);
  for (std::size_t p = 0; p < parts; ++p) start[p + 1] = start[p] + partBytes[p];
  // With room for the lines of some additions.
  store.bytes.reserve(start[parts] + start[parts] / 32);
  engine.AdviseLarge(store.bytes.data(), store.bytes.capacity());
  store.bytes.resize(start[parts]);
  const std::size_t room = FrontRoomFor(count);
  store.index.reserve(room + count + count / 32);
  engine.AdviseLarge(store.index.data(), store.index.capacity() * sizeof(LineEntry));
  store.index.resize(room + count);
  store.head = room;
  engine.RunParts(parts, [&](std::size_t p) {
    std::string line;
    std::uint64_t offset = start[p];
    for (std::size_t i = first(p); i < first(p + 1); ++i) {
      line.clear();
      make(i, line);
      const std::uint32_t length = lengths[p][i - first(p)];
      if (line.size() != length) throw std::logic_error("a line made twice came out different");
      std::memcpy(store.bytes.data() + offset, line.data(), length);
      store.index[room + i] = {offset, length};
      offset += length;
    }
  });
  store.liveBytes = start[parts];
}
