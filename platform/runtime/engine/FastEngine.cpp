// SPDX-License-Identifier: MIT
#include "platform/runtime/engine/FastEngine.h"

#include <algorithm>
#include <new>

#include "platform/runtime/engine/FastJobs.h"
#include "platform/runtime/engine/UsableCores.h"

namespace {

// The limits with the part count settled: one per usable core, at most eight, where none is set.
// One usable core then takes the plain path everywhere: one part, a write and a merge in one.
EngineLimits WithPartCount(EngineLimits limits) {
  if (limits.parts == 0) limits.parts = std::min<std::size_t>(ProcessUsableCores(), 8);
  return limits;
}

}  // namespace

FastEngine::FastEngine(EngineLimits limits) : Engine(WithPartCount(limits), true) {}

bool FastEngine::InOrder(const LineStore& store, const LineOrder& order) const {
  return store.index.size() < 2 || InOrderInParts(store, order, *this);
}

SortOutcome FastEngine::Sort(LineStore& store, const LineOrder& order, bool shared) const {
  store.DropHead();
  try {
    if (SortInBuckets(store, order, shared, *this)) return SortOutcome::kStoreInOrder;
    SortByPackedKeys(store, order, *this);
    return SortOutcome::kIndexInOrder;
  } catch (const std::bad_alloc&) {
    // No room for the quick way: the same order, the slow way, in place.
    store.DropHead();
    std::sort(store.index.begin(), store.index.end(), [&](const LineEntry& a, const LineEntry& b) {
      return order.Compare(store.Line(a), store.Line(b)) < 0;
    });
    return SortOutcome::kIndexInOrderStoreAsItIs;
  }
}

std::string FastEngine::CopyInIndexOrder(LineStore& store) const {
  return CopyInIndexOrderInParts(store, *this);
}

void FastEngine::Fill(LineStore& store, std::size_t count, std::size_t bytesHint,
                      const MakeLine& make) const {
  FillInParts(store, count, bytesHint, make, *this);
}
