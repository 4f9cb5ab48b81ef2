// SPDX-License-Identifier: MIT
#pragma once
// The sorts' packed keys: a line's key (its first bytes, at most ten) as numbers that order like
// them, so lines of different days are sorted on numbers and the collator only sees lines of one
// day (DaySorter).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Collation.h"

// A key of up to this many bytes packs into two numbers.
inline constexpr std::size_t kPackedKeyBytes = 10;

// Eight big-endian key bytes, then the next two and the count of key bytes (a shorter key text
// before a longer one it begins); the line's length and where it lies.
struct SortItem {
  std::uint64_t dayHigh;
  std::uint32_t dayLow;
  std::uint32_t length;
  std::uint64_t offset;

  bool SameDay(const SortItem& other) const {
    return dayHigh == other.dayHigh && dayLow == other.dayLow;
  }
  bool DayBefore(const SortItem& other) const {
    return dayHigh != other.dayHigh ? dayHigh < other.dayHigh : dayLow < other.dayLow;
  }
  std::size_t DayBytes() const { return dayLow & 0xFF; }
};

SortItem SortItemOf(std::string_view line, std::uint64_t offset, std::size_t keyBytes);

// Orders the lines of one key by their rests, as LineOrder does, with each rest looked at once:
// the quick order where it applies, else a collator of its own on a text converted once.
class DaySorter {
 public:
  DaySorter(const char* bytes, std::size_t keyBytes);
  // items: lines of one key that lie in bytes.
  void Sort(SortItem* items, std::size_t count);

 private:
  // A rest's place in the day and the quick order's ranks of its first bytes that differ.
  struct RankedRest {
    std::uint64_t key;
    std::uint32_t at;
  };
  // Sort for a day whose rests all take the quick order.
  void SortQuick(SortItem* items, std::size_t count);
  std::string_view RestOf(const SortItem& item) const {
    return std::string_view(bytes_ + item.offset + keyBytes_, item.length - keyBytes_);
  }
  std::u16string_view Text(std::uint32_t k) const {
    return std::u16string_view(texts_).substr(starts_[k], starts_[k + 1] - starts_[k]);
  }

  const char* bytes_;
  std::size_t keyBytes_;
  const QuickOrder& quick_order_;
  RestCollator collator_;
  std::vector<std::string_view> rests_;
  std::vector<bool> quick_;
  std::u16string text_, texts_;
  std::vector<std::size_t> starts_;
  std::vector<std::uint32_t> order_;
  std::vector<RankedRest> ranked_;
  std::vector<SortItem> run_;
};

// Sorts items by day in time linear in their count where they hold few days, as a diary's lines
// do (twenty years hold about 7,300 days): each day is found through a hash table,
// the days are sorted, and the items are counted into their places. Sort returns false, with the
// items as they were, where they hold more days than its table takes.
class DayCounter {
 public:
  bool Sort(SortItem* items, std::size_t count);

 private:
  struct Slot {
    std::uint64_t high;
    std::uint32_t low;
    std::uint32_t day;  // kFree where no day is kept
  };
  static constexpr std::uint32_t kFree = UINT32_MAX;
  static constexpr int kSlotBits = 14;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  static constexpr std::size_t kMostDays = kSlots / 2;

  // Free between sorts.
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> dayOf_;
  std::vector<std::size_t> counts_;
  std::vector<SortItem> days_, sorted_;
};

// A part's sorter in cache lines of its own: the parts' sorters fill their vectors item by item,
// side by side, and would otherwise take turns at the lines they share.
struct alignas(64) PartSorter {
  PartSorter(const char* bytes, std::size_t keyBytes) : day(bytes, keyBytes) {}
  DaySorter day;
};
