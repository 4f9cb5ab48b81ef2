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
  texts_.clear();
  starts_.assign(1, 0);
  if (!allQuick) {
    for (const std::string_view rest : rests_) {
      ToCollationText(rest, text_);
      texts_ += text_;
      starts_.push_back(texts_.size());
    }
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
