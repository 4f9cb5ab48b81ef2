// SPDX-License-Identifier: MIT
// The sort of a large store through key-range buckets: the file's text is held once, as the old
// store is given back while the buckets fill.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/runtime/engine/FastJobs.h"
#include "platform/runtime/engine/LargeBlocks.h"
#include "platform/runtime/engine/PackedKeys.h"

bool SortInBuckets(LineStore& store, const LineOrder& order, bool shared, const Engine& engine) {
  const std::size_t n = store.index.size();
  const std::size_t keyBytes = order.keyBytes;
  const EngineLimits& limits = engine.Limits();
  if (shared || keyBytes > kPackedKeyBytes || store.liveBytes < limits.bucketSortBytes || n < 2)
    return false;
  // The lines must lie in the store in index order, so each part of the first pass reads its
  // stretch of the store front to back and can give it back behind it.
  for (std::size_t i = 1; i < n; ++i) {
    if (store.index[i].offset < store.index[i - 1].offset + store.index[i - 1].length) return false;
  }
  auto line = [&store](const LineEntry& e) {
    return std::string_view(store.bytes.data() + e.offset, e.length);
  };
  auto byDay = [](const SortItem& a, const SortItem& b) { return a.DayBefore(b); };
  const std::size_t parts = engine.PartsFor(store.liveBytes, n, Pass::kPlain);
  auto first = [&](std::size_t p) { return n * p / parts; };

  // Bucket b holds the keys from splitter b - 1 (included) to splitter b, chosen from a sample so
  // the buckets come out about even; lines of one key share a bucket.
  std::vector<SortItem> splitters;
  std::vector<std::uint16_t> bucketOf;
  std::vector<std::uint32_t> lengths;
  std::unique_ptr<char[]> staging;
  std::string ordered;
  std::vector<PartSorter> sorters;
  std::size_t buckets = 0;
  try {
    const std::size_t wanted =
        std::clamp<std::size_t>(store.liveBytes / limits.bytesPerBucket, 2, 4096);
    const std::size_t samples = std::min(n, wanted * 32);
    std::vector<SortItem> sample;
    sample.reserve(samples);
    for (std::size_t k = 0; k < samples; ++k)
      sample.push_back(SortItemOf(line(store.index[k * n / samples]), 0, keyBytes));
    std::sort(sample.begin(), sample.end(), byDay);
    for (std::size_t b = 1; b < wanted; ++b) {
      const SortItem& at = sample[b * samples / wanted];
      if (splitters.empty() || splitters.back().DayBefore(at)) splitters.push_back(at);
    }
    buckets = splitters.size() + 1;
    bucketOf.resize(n);
    lengths.resize(n);
    // Both stores are asked for before anything changes; the new one is touched only as it
    // is filled.
    staging = std::make_unique_for_overwrite<char[]>(store.liveBytes);
    AdviseSmallPages(staging.get(), store.liveBytes);
    ordered.reserve(store.liveBytes + store.liveBytes / 32);
    engine.AdviseLarge(ordered.data(), ordered.capacity());
    sorters.reserve(parts);
    for (std::size_t p = 0; p < parts; ++p) sorters.emplace_back(staging.get(), keyBytes);
  } catch (const std::bad_alloc&) {
    return false;
  }

  // Where each part's lines of each bucket go: buckets in order, in each the parts in order.
  std::vector<std::uint64_t> lineAt(parts * buckets, 0), byteAt(parts * buckets, 0);
  engine.RunParts(parts, [&](std::size_t p) {
    for (std::size_t i = first(p); i < first(p + 1); ++i) {
      const SortItem key = SortItemOf(line(store.index[i]), 0, keyBytes);
      const auto b = static_cast<std::size_t>(
          std::upper_bound(splitters.begin(), splitters.end(), key, byDay) - splitters.begin());
      bucketOf[i] = static_cast<std::uint16_t>(b);
      ++lineAt[p * buckets + b];
      byteAt[p * buckets + b] += store.index[i].length;
    }
  });
  std::vector<std::uint64_t> bucketLine(buckets + 1, 0), bucketByte(buckets + 1, 0);
  {
    std::uint64_t lines = 0, bytes = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
      bucketLine[b] = lines;
      bucketByte[b] = bytes;
      for (std::size_t p = 0; p < parts; ++p) {
        const std::uint64_t l = lineAt[p * buckets + b], by = byteAt[p * buckets + b];
        lineAt[p * buckets + b] = lines;
        byteAt[p * buckets + b] = bytes;
        lines += l;
        bytes += by;
      }
    }
    bucketLine[buckets] = lines;
    bucketByte[buckets] = bytes;
  }

  // Into the buckets, each part's stretch of the old store given back a megabyte at a time.
  const std::uint64_t kReleaseBytes = limits.releaseBytes;
  engine.RunParts(parts, [&](std::size_t p) {
    std::uint64_t* lineTo = lineAt.data() + p * buckets;
    std::uint64_t* byteTo = byteAt.data() + p * buckets;
    std::uint64_t released = store.index[first(p)].offset;
    for (std::size_t i = first(p); i < first(p + 1); ++i) {
      const LineEntry& e = store.index[i];
      const std::size_t b = bucketOf[i];
      std::memcpy(staging.get() + byteTo[b], store.bytes.data() + e.offset, e.length);
      byteTo[b] += e.length;
      lengths[lineTo[b]++] = e.length;
      if (e.offset + e.length - released >= kReleaseBytes) {
        ReleasePages(store.bytes.data() + released, e.offset + e.length - released);
        released = e.offset + e.length;
      }
    }
  });
  std::vector<std::uint16_t>().swap(bucketOf);
  const std::size_t oldBytes = store.bytes.capacity();
  std::string().swap(store.bytes);
  engine.ReturnFreeMemory(oldBytes);

  // Each bucket sorted by day and its days by their rests, then copied to its place in the new
  // store; a few buckets at a time, whose part of the staging store is given back after them.
  std::atomic<bool> unsorted = false;
  const std::size_t group = parts;
  for (std::size_t g = 0; g < buckets; g += group) {
    const std::size_t end = std::min(buckets, g + group);
    ordered.resize(bucketByte[end]);  // room was reserved: touches the new bytes only
    engine.RunParts(end - g, [&](std::size_t q) {
      const std::size_t b = g + q;
      DaySorter& day = sorters[q].day;
      std::vector<SortItem> items;
      std::uint64_t at = bucketByte[b];
      try {
        items.reserve(bucketLine[b + 1] - bucketLine[b]);
        for (std::uint64_t k = bucketLine[b]; k < bucketLine[b + 1]; ++k) {
          const std::uint32_t length = lengths[k];
          items.push_back(SortItemOf(std::string_view(staging.get() + at, length), at, keyBytes));
          at += length;
        }
        std::sort(items.begin(), items.end(), byDay);
        for (std::size_t start = 0; start < items.size();) {
          std::size_t last = start + 1;
          while (last < items.size() && items[last].SameDay(items[start])) ++last;
          if (last - start > 1 && items[start].DayBytes() == keyBytes)
            day.Sort(items.data() + start, last - start);
          start = last;
        }
      } catch (const std::bad_alloc&) {
        // No room to sort this bucket: its lines are kept as they came, sorted after.
        unsorted = true;
        items.clear();
        at = bucketByte[b];
        for (std::uint64_t k = bucketLine[b]; k < bucketLine[b + 1]; ++k) {
          store.index[k] = {at, lengths[k]};
          at += lengths[k];
        }
        std::memcpy(ordered.data() + bucketByte[b], staging.get() + bucketByte[b],
                    bucketByte[b + 1] - bucketByte[b]);
        return;
      }
      std::uint64_t to = bucketByte[b];
      for (std::size_t k = 0; k < items.size(); ++k) {
        std::memcpy(ordered.data() + to, staging.get() + items[k].offset, items[k].length);
        store.index[bucketLine[b] + k] = {to, items[k].length};
        to += items[k].length;
      }
    });
    ReleasePages(staging.get() + bucketByte[g], bucketByte[end] - bucketByte[g]);
  }
  staging.reset();
  std::vector<PartSorter>().swap(sorters);
  // The lengths' pages go back to the system before the lists that follow (the shown lines) are
  // made, instead of staying in the heap beside them; one call, not a walk over the whole heap.
  ReleasePages(reinterpret_cast<const char*>(lengths.data()), lengths.size() * sizeof lengths[0]);
  std::vector<std::uint32_t>().swap(lengths);
  store.bytes.swap(ordered);
  // Room in front, so a line added near the front moves few entries.
  const std::size_t room = FrontRoomFor(n);
  if (room > 0) {
    try {
      store.index.reserve(n + n / 32 + room);
      store.index.insert(store.index.begin(), room, LineEntry{0, 0});
      store.head = room;
    } catch (const std::bad_alloc&) {
      // additions near the front move more entries
    }
  }
  if (unsorted) throw std::bad_alloc();
  return true;
}
