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

namespace {

bool ByDay(const SortItem& a, const SortItem& b) {
  return a.DayBefore(b);
}

// One sort of one store, step by step: the buckets chosen, room for them made, each line counted
// into its bucket, then moved there as the old store is given back, then each bucket sorted into
// the new store.
class BucketSort {
 public:
  BucketSort(LineStore& store, std::size_t keyBytes, const Engine& engine)
      : store_(store),
        keyBytes_(keyBytes),
        engine_(engine),
        n_(store.index.size()),
        parts_(engine.PartsFor(store.liveBytes, n_, Pass::kPlain)) {}

  // Whether the store can be sorted so: large, with short keys, and its lines in index order, so
  // each part of the first pass reads its stretch of the store front to back and can give it
  // back behind it.
  static bool Applies(const LineStore& store, std::size_t keyBytes, bool shared,
                      const EngineLimits& limits) {
    const std::size_t n = store.index.size();
    if (shared || keyBytes > kPackedKeyBytes || store.liveBytes < limits.bucketSortBytes || n < 2)
      return false;
    for (std::size_t i = 1; i < n; ++i) {
      if (store.index[i].offset < store.index[i - 1].offset + store.index[i - 1].length)
        return false;
    }
    return true;
  }

  // Chooses the buckets and asks for all the room the sort takes, before anything changes; false
  // where there is no such room.
  bool MakeRoom() {
    try {
      ChooseSplitters();
      bucketOf_.resize(n_);
      lengths_.resize(n_);
      // Both stores are asked for before anything changes; the new one is touched only as it
      // is filled.
      staging_ = std::make_unique_for_overwrite<char[]>(store_.liveBytes);
      AdviseSmallPages(staging_.get(), store_.liveBytes);
      ordered_.reserve(store_.liveBytes + store_.liveBytes / 32);
      engine_.AdviseLarge(ordered_.data(), ordered_.capacity());
      sorters_.reserve(parts_);
      for (std::size_t p = 0; p < parts_; ++p) sorters_.emplace_back(staging_.get(), keyBytes_);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // Each line's bucket, and where each part's lines of each bucket go: buckets in order, in each
  // the parts in order.
  void CountIntoBuckets() {
    lineAt_.assign(parts_ * buckets_, 0);
    byteAt_.assign(parts_ * buckets_, 0);
    engine_.RunParts(parts_, [&](std::size_t p) {
      for (std::size_t i = First(p); i < First(p + 1); ++i) {
        const SortItem key = SortItemOf(Line(store_.index[i]), 0, keyBytes_);
        const auto b = static_cast<std::size_t>(
            std::upper_bound(splitters_.begin(), splitters_.end(), key, ByDay) -
            splitters_.begin());
        bucketOf_[i] = static_cast<std::uint16_t>(b);
        ++lineAt_[p * buckets_ + b];
        byteAt_[p * buckets_ + b] += store_.index[i].length;
      }
    });
    bucketLine_.assign(buckets_ + 1, 0);
    bucketByte_.assign(buckets_ + 1, 0);
    std::uint64_t lines = 0, bytes = 0;
    for (std::size_t b = 0; b < buckets_; ++b) {
      bucketLine_[b] = lines;
      bucketByte_[b] = bytes;
      for (std::size_t p = 0; p < parts_; ++p) {
        const std::uint64_t l = lineAt_[p * buckets_ + b], by = byteAt_[p * buckets_ + b];
        lineAt_[p * buckets_ + b] = lines;
        byteAt_[p * buckets_ + b] = bytes;
        lines += l;
        bytes += by;
      }
    }
    bucketLine_[buckets_] = lines;
    bucketByte_[buckets_] = bytes;
  }

  // Into the buckets, each part's stretch of the old store given back a megabyte at a time; then
  // the old store goes.
  void MoveIntoBuckets() {
    const std::uint64_t releaseBytes = engine_.Limits().releaseBytes;
    engine_.RunParts(parts_, [&](std::size_t p) {
      std::uint64_t* lineTo = lineAt_.data() + p * buckets_;
      std::uint64_t* byteTo = byteAt_.data() + p * buckets_;
      std::uint64_t released = store_.index[First(p)].offset;
      for (std::size_t i = First(p); i < First(p + 1); ++i) {
        const LineEntry& e = store_.index[i];
        const std::size_t b = bucketOf_[i];
        std::memcpy(staging_.get() + byteTo[b], store_.bytes.data() + e.offset, e.length);
        byteTo[b] += e.length;
        lengths_[lineTo[b]++] = e.length;
        if (e.offset + e.length - released >= releaseBytes) {
          ReleasePages(store_.bytes.data() + released, e.offset + e.length - released);
          released = e.offset + e.length;
        }
      }
    });
    std::vector<std::uint16_t>().swap(bucketOf_);
    const std::size_t oldBytes = store_.bytes.capacity();
    std::string().swap(store_.bytes);
    engine_.ReturnFreeMemory(oldBytes);
  }

  // Each bucket sorted and copied to its place in the new store; a few buckets at a time, whose
  // part of the staging store is given back after them. False when a bucket found no room to be
  // sorted: its lines are then in the store as they came.
  bool SortBuckets() {
    std::atomic<bool> unsorted = false;
    const std::size_t group = parts_;
    for (std::size_t g = 0; g < buckets_; g += group) {
      const std::size_t end = std::min(buckets_, g + group);
      ordered_.resize(bucketByte_[end]);  // room was reserved: touches the new bytes only
      engine_.RunParts(end - g, [&](std::size_t q) {
        if (!SortBucket(g + q, sorters_[q].day)) unsorted = true;
      });
      ReleasePages(staging_.get() + bucketByte_[g], bucketByte_[end] - bucketByte_[g]);
    }
    return !unsorted;
  }

  // The new store in place of the old, with room in front of its entries, so a line added near
  // the front moves few entries.
  void Finish() {
    staging_.reset();
    std::vector<PartSorter>().swap(sorters_);
    // The lengths' pages go back to the system before the lists that follow (the shown lines)
    // are made, instead of staying in the heap beside them; one call, not a walk over the heap.
    ReleasePages(reinterpret_cast<const char*>(lengths_.data()),
                 lengths_.size() * sizeof lengths_[0]);
    std::vector<std::uint32_t>().swap(lengths_);
    store_.bytes.swap(ordered_);
    const std::size_t room = FrontRoomFor(n_);
    if (room > 0) {
      try {
        store_.index.reserve(n_ + n_ / 32 + room);
        store_.index.insert(store_.index.begin(), room, LineEntry{0, 0});
        store_.head = room;
      } catch (const std::bad_alloc&) {
        // additions near the front move more entries
      }
    }
  }

 private:
  std::size_t First(std::size_t p) const { return n_ * p / parts_; }
  std::string_view Line(const LineEntry& e) const {
    return std::string_view(store_.bytes.data() + e.offset, e.length);
  }

  // Bucket b holds the keys from splitter b - 1 (included) to splitter b, chosen from a sample
  // so the buckets come out about even; lines of one key share a bucket.
  void ChooseSplitters() {
    const std::size_t wanted =
        std::clamp<std::size_t>(store_.liveBytes / engine_.Limits().bytesPerBucket, 2, 4096);
    const std::size_t samples = std::min(n_, wanted * 32);
    std::vector<SortItem> sample;
    sample.reserve(samples);
    for (std::size_t k = 0; k < samples; ++k)
      sample.push_back(SortItemOf(Line(store_.index[k * n_ / samples]), 0, keyBytes_));
    std::sort(sample.begin(), sample.end(), ByDay);
    for (std::size_t b = 1; b < wanted; ++b) {
      const SortItem& at = sample[b * samples / wanted];
      if (splitters_.empty() || splitters_.back().DayBefore(at)) splitters_.push_back(at);
    }
    buckets_ = splitters_.size() + 1;
  }

  // Sorts bucket b by day and its days by their rests into its place in the new store; false,
  // with its lines put there as they came, where there is no room to sort it.
  bool SortBucket(std::size_t b, DaySorter& day) {
    std::vector<SortItem> items;
    try {
      items.reserve(bucketLine_[b + 1] - bucketLine_[b]);
      std::uint64_t at = bucketByte_[b];
      for (std::uint64_t k = bucketLine_[b]; k < bucketLine_[b + 1]; ++k) {
        const std::uint32_t length = lengths_[k];
        items.push_back(SortItemOf(std::string_view(staging_.get() + at, length), at, keyBytes_));
        at += length;
      }
      std::sort(items.begin(), items.end(), ByDay);
      for (std::size_t start = 0; start < items.size();) {
        std::size_t last = start + 1;
        while (last < items.size() && items[last].SameDay(items[start])) ++last;
        if (last - start > 1 && items[start].DayBytes() == keyBytes_)
          day.Sort(items.data() + start, last - start);
        start = last;
      }
    } catch (const std::bad_alloc&) {
      std::uint64_t at = bucketByte_[b];
      for (std::uint64_t k = bucketLine_[b]; k < bucketLine_[b + 1]; ++k) {
        store_.index[k] = {at, lengths_[k]};
        at += lengths_[k];
      }
      std::memcpy(ordered_.data() + bucketByte_[b], staging_.get() + bucketByte_[b],
                  bucketByte_[b + 1] - bucketByte_[b]);
      return false;
    }
    std::uint64_t to = bucketByte_[b];
    for (std::size_t k = 0; k < items.size(); ++k) {
      std::memcpy(ordered_.data() + to, staging_.get() + items[k].offset, items[k].length);
      store_.index[bucketLine_[b] + k] = {to, items[k].length};
      to += items[k].length;
    }
    return true;
  }

  LineStore& store_;
  const std::size_t keyBytes_;
  const Engine& engine_;
  const std::size_t n_;
  const std::size_t parts_;
  std::vector<SortItem> splitters_;
  std::size_t buckets_ = 0;
  // Each line's bucket, while the lines are moved into the buckets.
  std::vector<std::uint16_t> bucketOf_;
  // The lines' lengths in bucket order.
  std::vector<std::uint32_t> lengths_;
  // The lines in bucket order, and the new store in order.
  std::unique_ptr<char[]> staging_;
  std::string ordered_;
  std::vector<PartSorter> sorters_;
  // Where each part's lines (bytes) of each bucket go, and where each bucket begins.
  std::vector<std::uint64_t> lineAt_, byteAt_;
  std::vector<std::uint64_t> bucketLine_, bucketByte_;
};

}  // namespace

bool SortInBuckets(LineStore& store, const LineOrder& order, bool shared, const Engine& engine) {
  if (!BucketSort::Applies(store, order.keyBytes, shared, engine.Limits())) return false;
  BucketSort sort(store, order.keyBytes, engine);
  if (!sort.MakeRoom()) return false;
  sort.CountIntoBuckets();
  sort.MoveIntoBuckets();
  const bool sorted = sort.SortBuckets();
  sort.Finish();
  if (!sorted) throw std::bad_alloc();
  return true;
}
