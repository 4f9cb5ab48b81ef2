// SPDX-License-Identifier: MIT
// The proof in parts that a sorted list's lines stand in order: a file the program wrote is
// already in order, and a million lines are proven so in a fraction of a sort.
#include <atomic>
#include <new>
#include <optional>
#include <vector>

#include "platform/runtime/Collation.h"
#include "platform/runtime/engine/FastJobs.h"

// The collator serves one thread, so the parts leave it the pairs that need it (lines of one day
// with accented rests), and they are judged here after.
bool InOrderInParts(const LineStore& store, const LineOrder& order, const Engine& engine) {
  const std::size_t n = store.index.size();
  auto line = [&store](const LineEntry& e) {
    return std::string_view(store.bytes.data() + e.offset, e.length);
  };
  const QuickOrder& quick = CurrentQuickOrder();
  const std::size_t checkParts = engine.PartsFor(store.liveBytes, n - 1, Pass::kBusy);
  std::atomic<bool> inOrder = true;
  std::vector<std::vector<std::size_t>> undecided;
  try {
    undecided.resize(checkParts);
    engine.RunParts(checkParts, [&](std::size_t p) {
      std::vector<std::size_t> pairs;
      for (std::size_t i = 1 + (n - 1) * p / checkParts;
           i < 1 + (n - 1) * (p + 1) / checkParts && inOrder.load(std::memory_order_relaxed); ++i) {
        const std::optional<int> c =
            order.CompareWithoutCollator(line(store.index[i - 1]), line(store.index[i]), quick);
        if (!c) {
          pairs.push_back(i);
        } else if (*c > 0) {
          inOrder = false;
        }
      }
      undecided[p].swap(pairs);
    });
  } catch (const std::bad_alloc&) {
    // No room for the pairs: every pair is judged here.
    undecided.clear();
    inOrder = true;
    for (std::size_t i = 1; i < n && inOrder; ++i)
      inOrder = order.Compare(line(store.index[i - 1]), line(store.index[i])) <= 0;
  }
  for (std::size_t p = 0; p < undecided.size() && inOrder; ++p)
    for (std::size_t k = 0; k < undecided[p].size() && inOrder; ++k) {
      const std::size_t i = undecided[p][k];
      if (order.Compare(line(store.index[i - 1]), line(store.index[i])) > 0) inOrder = false;
    }
  return inOrder;
}
