// SPDX-License-Identifier: MIT
#include "platform/runtime/engine/PackedKeys.h"

#include <algorithm>
#include <cstring>
#include <numeric>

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
  quick_.clear();
  bool allQuick = true;
  for (std::size_t k = 0; k < count; ++k) {
    rests_.push_back(RestOf(items[k]));
    quick_.push_back(quick.Applies(rests_.back()));
    allQuick = allQuick && quick_.back();
  }
  if (allQuick) {
    SortQuick(items, count);
    return;
  }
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
