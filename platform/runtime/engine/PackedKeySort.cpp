// SPDX-License-Identifier: MIT
// The sort of a list on packed keys: by day first, on numbers (counted into their days where they
// are few, else in parts merged two by two); then the lines of each day by their rests, each part
// a run of whole days with a collator of its own.
#include <algorithm>
#include <new>
#include <vector>

#include "platform/runtime/engine/FastJobs.h"
#include "platform/runtime/engine/PackedKeys.h"

void SortByPackedKeys(LineStore& store, const LineOrder& order, const Engine& engine) {
  const std::size_t n = store.index.size();
  const std::size_t keyBytes = order.keyBytes;
  if (keyBytes > kPackedKeyBytes) throw std::bad_alloc();  // no quick way for such a key
  auto line = [&store](const LineEntry& e) { return store.Line(e); };
  const std::size_t parts = engine.PartsFor(store.liveBytes, n, Pass::kBusy);
  auto first = [&](std::size_t p) { return n * p / parts; };
  // By day first, on numbers; the collator only sees lines of one day. The days are counted
  // into place where they are few, as in a diary; else each part sorts its share, and the shares
  // are merged two by two.
  std::vector<SortItem> items;
  items.reserve(n);
  engine.AdviseLarge(items.data(), n * sizeof(SortItem));
  items.resize(n);
  engine.RunParts(parts, [&](std::size_t p) {
    for (std::size_t i = first(p); i < first(p + 1); ++i) {
      items[i] = SortItemOf(line(store.index[i]), store.index[i].offset, keyBytes);
    }
  });
  auto byDay = [](const SortItem& a, const SortItem& b) { return a.DayBefore(b); };
  if (!DayCounter().Sort(items.data(), n)) {
    engine.RunParts(parts, [&](std::size_t p) {
      std::sort(items.begin() + first(p), items.begin() + first(p + 1), byDay);
    });
    if (parts > 1) {
      std::vector<SortItem> merged;
      merged.reserve(n);
      engine.AdviseLarge(merged.data(), n * sizeof(SortItem));
      merged.resize(n);
      for (std::size_t width = 1; width < parts; width *= 2) {
        const std::size_t pairs = (parts + 2 * width - 1) / (2 * width);
        engine.RunParts(pairs, [&](std::size_t q) {
          const std::size_t a = first(std::min(parts, 2 * width * q));
          const std::size_t b = first(std::min(parts, 2 * width * q + width));
          const std::size_t c = first(std::min(parts, 2 * width * (q + 1)));
          std::merge(items.begin() + a, items.begin() + b, items.begin() + b, items.begin() + c,
                     merged.begin() + a, byDay);
        });
        items.swap(merged);
      }
    }
  }
  // Then the days, each part a run of whole days with a sorter (and a collator) of its own.
  std::vector<std::size_t> from(parts + 1, n);
  for (std::size_t p = 0; p < parts; ++p) {
    std::size_t i = first(p);
    while (i > 0 && i < n && items[i].SameDay(items[i - 1])) ++i;
    from[p] = std::max(i, p > 0 ? from[p - 1] : 0);
  }
  std::vector<PartSorter> sorters;
  sorters.reserve(parts);
  for (std::size_t p = 0; p < parts; ++p) sorters.emplace_back(store.bytes.data(), keyBytes);
  engine.RunParts(parts, [&](std::size_t p) {
    DaySorter& day = sorters[p].day;
    const std::size_t end = from[p + 1];
    // The lines of one day lie scattered over the store; asking for the coming ones early lets
    // the memory fetch them side by side while a day is sorted.
    constexpr std::size_t kAhead = 32;
    std::size_t prefetched = from[p];
    for (std::size_t start = from[p]; start < end;) {
      std::size_t last = start + 1;
      while (last < end && items[last].SameDay(items[start])) ++last;
      for (; prefetched < std::min(last + kAhead, end); ++prefetched)
        __builtin_prefetch(store.bytes.data() + items[prefetched].offset + keyBytes);
      // Key texts shorter than a whole key are whole lines, all equal.
      if (last - start > 1 && items[start].DayBytes() == keyBytes) {
        day.Sort(items.data() + start, last - start);
      }
      start = last;
    }
  });
  // Only once every part has sorted: a part that ran out of memory leaves the list as it was
  // for the slow way below, which must not find some parts' lines written over it.
  engine.RunParts(parts, [&](std::size_t p) {
    for (std::size_t i = from[p]; i < from[p + 1]; ++i)
      store.index[i] = {items[i].offset, items[i].length};
  });
}
