// SPDX-License-Identifier: MIT
#include "book/AppointmentMerge.h"

#include <algorithm>
#include <bitset>
#include <functional>

#include "platform/runtime/engine/Engine.h"

namespace {

// A line that one side has more often than the base: its hash and its index on that side.
struct Surplus {
  std::uint64_t hash;
  int index;
};

// Cancels equal lines that stand at about the same place in the base and on the other side; what
// is left over is each one's surplus. Only counts matter, so any pairing of equal hashes is right:
// the walk just makes the usual case (a file that changed in a few places, a list that lost a few
// lines) linear. A side that stands in another order leaves much over, which the counting sorts.
void CancelAlignedLines(std::span<const std::uint64_t> base, std::span<const std::uint64_t> other,
                        std::vector<std::uint64_t>& onlyInBase, std::vector<Surplus>& onlyInOther) {
  constexpr std::size_t kLookAhead = 256;
  // Looking ahead is bounded for the whole walk, so sides that share no order stay linear too.
  std::size_t budget = 4 * (base.size() + other.size()) + 4096;
  std::size_t i = 0, j = 0;
  while (i < base.size() && j < other.size()) {
    if (base[i] == other[j]) {
      ++i;
      ++j;
      continue;
    }
    const std::size_t window = std::min(kLookAhead, budget / 2);
    std::size_t k = 1;
    for (; k <= window; ++k) {
      if (i + k < base.size() && base[i + k] == other[j]) {
        onlyInBase.insert(onlyInBase.end(), base.begin() + static_cast<std::ptrdiff_t>(i),
                          base.begin() + static_cast<std::ptrdiff_t>(i + k));
        i += k;
        break;
      }
      if (j + k < other.size() && other[j + k] == base[i]) {
        for (std::size_t m = j; m < j + k; ++m)
          onlyInOther.push_back({other[m], static_cast<int>(m)});
        j += k;
        break;
      }
    }
    budget -= 2 * std::min(k, window);
    if (k > window) {
      onlyInBase.push_back(base[i++]);
      onlyInOther.push_back({other[j], static_cast<int>(j)});
      ++j;
    }
  }
  onlyInBase.insert(onlyInBase.end(), base.begin() + static_cast<std::ptrdiff_t>(i), base.end());
  for (; j < other.size(); ++j) onlyInOther.push_back({other[j], static_cast<int>(j)});
}

// One side's surplus over the base, counted per line: +1 for each copy it has more, -1 for each
// copy it has less.
struct SurplusCount {
  std::uint64_t hash;
  bool fromTheirs;
  int sign;
  int index;  // on that side, for a copy it has more
};

void CountSurplusOver(std::span<const std::uint64_t> base, std::span<const std::uint64_t> other,
                      bool fromTheirs, std::vector<SurplusCount>& counts) {
  std::vector<std::uint64_t> onlyInBase;
  std::vector<Surplus> onlyInOther;
  CancelAlignedLines(base, other, onlyInBase, onlyInOther);
  for (const std::uint64_t h : onlyInBase) counts.push_back({h, fromTheirs, -1, -1});
  for (const Surplus& s : onlyInOther) counts.push_back({s.hash, fromTheirs, +1, s.index});
}

// How many copies the result has more (or fewer) than ours.
int ResultOverOurs(int d, int e) {
  if (d >= 0 && e >= 0) return std::max(0, e - d);
  if (d <= 0 && e <= 0) return std::min(0, e - d);
  return e;
}

}  // namespace

std::uint64_t LineHash(std::string_view line) {
  return std::hash<std::string_view>{}(line);
}

MergeChanges MergeAppointmentLines(std::span<const std::uint64_t> base,
                                   std::span<const std::uint64_t> ours,
                                   std::span<const std::uint64_t> theirs) {
  // The two sides of a large file are counted side by side (as the engine finds it worth).
  std::vector<SurplusCount> counts, theirsCounts;
  CurrentEngine().BothAtOnce(
      base.size() + ours.size() + theirs.size(),
      [&] { CountSurplusOver(base, ours, false, counts); },
      [&] { CountSurplusOver(base, theirs, true, theirsCounts); });
  counts.insert(counts.end(), theirsCounts.begin(), theirsCounts.end());
  std::sort(counts.begin(), counts.end(), [](const SurplusCount& a, const SurplusCount& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
  });

  MergeChanges changes;
  // Lines of which ours loses copies: which copies is found in one pass over ours.
  std::vector<std::pair<std::uint64_t, int>> toDrop;
  for (std::size_t first = 0; first < counts.size();) {
    std::size_t last = first;
    int d = 0, e = 0;
    for (; last < counts.size() && counts[last].hash == counts[first].hash; ++last)
      (counts[last].fromTheirs ? e : d) += counts[last].sign;
    int change = ResultOverOurs(d, e);
    if (change < 0) toDrop.emplace_back(counts[first].hash, -change);
    // A gain is always one that theirs has over the base, so its surplus holds enough copies.
    for (std::size_t k = first; k < last && change > 0; ++k) {
      if (counts[k].fromTheirs && counts[k].sign > 0) {
        changes.added.push_back(counts[k].index);
        --change;
      }
    }
    first = last;
  }
  std::sort(changes.added.begin(), changes.added.end());

  if (!toDrop.empty()) {
    // Most lines of ours lose nothing: a small filter turns them away before any search.
    constexpr std::size_t kFilterBits = 1 << 16;
    std::bitset<kFilterBits> filter;
    for (const auto& [h, n] : toDrop) filter.set(h % kFilterBits);
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (!filter.test(ours[i] % kFilterBits)) continue;
      const auto it =
          std::lower_bound(toDrop.begin(), toDrop.end(), std::pair<std::uint64_t, int>(ours[i], 0));
      if (it == toDrop.end() || it->first != ours[i] || it->second == 0) continue;
      --it->second;
      changes.dropped.push_back(static_cast<int>(i));
    }
  }
  return changes;
}
