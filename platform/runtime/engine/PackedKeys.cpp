// SPDX-License-Identifier: MIT
#include "platform/runtime/engine/PackedKeys.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// QuickOrder::Applies of a quick order that is on, eight bytes at a time: most rests are of
// printable ASCII, and every one of a day is looked at.
bool PrintableAscii(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t x;
    std::memcpy(&x, text.data() + i, 8);
    // A byte of 0x80 or more, one below 0x20, one of 0x7F.
    const std::uint64_t del = x ^ (0x7F * kOnes);
    if ((x & kHighs) | ((x - 0x20 * kOnes) & ~x & kHighs) | ((del - kOnes) & ~del & kHighs))
      return false;
  }
  for (; i < text.size(); ++i) {
    if (text[i] < 0x20 || text[i] >= 0x7F) return false;
  }
  return true;
}

}  // namespace

SortItem SortItemOf(std::string_view line, std::uint64_t offset, std::size_t keyBytes) {
  unsigned char day[kPackedKeyBytes] = {};
  const std::size_t n = std::min(line.size(), keyBytes);
  std::memcpy(day, line.data(), n);
  std::uint64_t high = 0;
  for (int i = 0; i < 8; ++i) high = (high << 8) | day[i];
  const std::uint32_t low =
      (std::uint32_t{day[8]} << 16) | (std::uint32_t{day[9]} << 8) | static_cast<std::uint32_t>(n);
  return {high, low, static_cast<std::uint32_t>(line.size()), offset};
}

DaySorter::DaySorter(const char* bytes, std::size_t keyBytes)
    : bytes_(bytes), keyBytes_(keyBytes), quick_order_(CurrentQuickOrder()) {}

void DaySorter::Sort(SortItem* items, std::size_t count) {
  const QuickOrder& quick = quick_order_;
  rests_.clear();
  bool allQuick = quick.on;
  for (std::size_t k = 0; k < count; ++k) {
    rests_.push_back(RestOf(items[k]));
    allQuick = allQuick && PrintableAscii(rests_.back());
  }
  if (allQuick) {
    SortQuick(items, count);
    return;
  }
  quick_.clear();
  for (const std::string_view rest : rests_) quick_.push_back(quick.Applies(rest));
  texts_.clear();
  starts_.assign(1, 0);
  for (const std::string_view rest : rests_) {
    ToCollationText(rest, text_);
    texts_ += text_;
    starts_.push_back(texts_.size());
  }
  order_.resize(count);
  std::iota(order_.begin(), order_.end(), 0u);
  std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = quick_[a] && quick_[b] ? quick.Compare(rests_[a], rests_[b])
                                         : collator_.Compare(Text(a), Text(b));
    return c != 0 ? c < 0 : rests_[a] < rests_[b];
  });
  run_.assign(items, items + count);
  for (std::size_t k = 0; k < count; ++k) items[k] = run_[order_[k]];
}

void DaySorter::SortQuick(SortItem* items, std::size_t count) {
  const QuickOrder& quick = quick_order_;
  // The bytes that every rest of the day begins with order nothing: the keys start after them.
  std::size_t common = rests_[0].size();
  for (std::size_t k = 1; k < count && common > 0; ++k) {
    const std::string_view a = rests_[0].substr(0, common), b = rests_[k];
    common = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.end(), b.begin(), b.begin() + std::min(a.size(), b.size()))
            .first -
        a.begin());
  }
  // The ranks of the next eight bytes, 0 past a rest's end: ranks are 1 on, so a rest that ends
  // first comes first, as in the quick order. Keys that differ decide as the quick order would;
  // equal ones are compared whole.
  ranked_.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view rest = rests_[k];
    std::uint64_t key = 0;
    for (std::size_t j = common; j < common + 8; ++j)
      key = (key << 8) | (j < rest.size() ? quick.rank[static_cast<unsigned char>(rest[j])] : 0);
    ranked_[k] = {key, static_cast<std::uint32_t>(k)};
  }
  std::sort(ranked_.begin(), ranked_.end(), [&](const RankedRest& a, const RankedRest& b) {
    if (a.key != b.key) return a.key < b.key;
    const int c = quick.Compare(rests_[a.at], rests_[b.at]);
    return c != 0 ? c < 0 : rests_[a.at] < rests_[b.at];
  });
  run_.assign(items, items + count);
  for (std::size_t k = 0; k < count; ++k) items[k] = run_[ranked_[k].at];
}

bool DayCounter::Sort(SortItem* items, std::size_t count) {
  if (slots_.empty()) slots_.assign(kSlots, Slot{0, 0, kFree});
  days_.clear();
  // Each day as first found: its key, its slot (as its length) and its number (as its offset).
  const auto freeSlots = [this] {
    for (const SortItem& day : days_) slots_[day.length].day = kFree;
  };
  dayOf_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const SortItem& item = items[i];
    // Keys differ in their last bytes (the day of the month): every bit of them reaches the
    // top bits, which pick the slot.
    std::uint64_t h = item.dayHigh * 0x9E3779B97F4A7C15u ^ item.dayLow * 0xC2B2AE3D27D4EB4Fu;
    h = (h ^ (h >> 32)) * 0x9E3779B97F4A7C15u;
    for (std::size_t s = h >> (64 - kSlotBits);; s = (s + 1) & (kSlots - 1)) {
      Slot& slot = slots_[s];
      if (slot.day == kFree) {
        if (days_.size() == kMostDays) {
          freeSlots();
          return false;
        }
        slot = {item.dayHigh, item.dayLow, static_cast<std::uint32_t>(days_.size())};
        days_.push_back({item.dayHigh, item.dayLow, static_cast<std::uint32_t>(s), slot.day});
      }
      if (slot.high == item.dayHigh && slot.low == item.dayLow) {
        dayOf_[i] = slot.day;
        break;
      }
    }
  }
  freeSlots();
  counts_.assign(days_.size(), 0);
  for (std::size_t i = 0; i < count; ++i) ++counts_[dayOf_[i]];
  // The days in order; each day's count becomes where its items begin.
  std::sort(days_.begin(), days_.end(),
            [](const SortItem& a, const SortItem& b) { return a.DayBefore(b); });
  std::size_t next = 0;
  for (const SortItem& day : days_) {
    std::size_t& at = counts_[day.offset];
    const std::size_t ofTheDay = at;
    at = next;
    next += ofTheDay;
  }
  sorted_.resize(count);
  for (std::size_t i = 0; i < count; ++i) sorted_[counts_[dayOf_[i]]++] = items[i];
  std::copy(sorted_.begin(), sorted_.end(), items);
  return true;
}
