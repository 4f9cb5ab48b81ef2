// SPDX-License-Identifier: MIT
#include "platform/runtime/engine/FastEngine.h"

#include <algorithm>
#include <new>
#include <thread>

#include "platform/runtime/engine/LargeBlocks.h"
#include "platform/runtime/engine/PartThreads.h"
#include "platform/runtime/engine/UsableCores.h"

namespace {

// The limits with the part count settled: one per usable core, at most eight, where none is set.
// One usable core then takes the plain path everywhere: one part, a write and a merge in one.
EngineLimits WithPartCount(EngineLimits limits) {
  if (limits.parts == 0) limits.parts = std::min<std::size_t>(ProcessUsableCores(), 8);
  return limits;
}

}  // namespace

FastEngine::FastEngine(EngineLimits limits)
    : Engine(WithPartCount(limits)), maxParts_(Limits().parts) {}

std::size_t FastEngine::PartsFor(std::size_t bytes, std::size_t count, Pass pass) const {
  const std::size_t perPart = std::max<std::size_t>(1, Limits().bytesPerPart);
  std::size_t parts = 0;
  switch (pass) {
    case Pass::kPlain:
      parts = std::clamp<std::size_t>(bytes / perPart, 1, maxParts_);
      break;
    case Pass::kBusy:
      // Worth a part at a quarter of a plain pass's bytes: a hundred thousand lines are worked
      // side by side too.
      parts = std::clamp<std::size_t>(bytes / std::max<std::size_t>(1, perPart / 4), 1, maxParts_);
      break;
    case Pass::kBesideAnother:
      parts = std::clamp<std::size_t>(bytes / perPart, 1, maxParts_) / 2;
      break;
  }
  return std::max<std::size_t>(1, std::min(parts, count));
}

void FastEngine::RunParts(std::size_t parts, const std::function<void(std::size_t)>& work) const {
  RunOnThreads(parts, work);
}

void FastEngine::AdviseLarge(const void* data, std::size_t bytes) const {
  AdviseHugePages(data, bytes);
}

void FastEngine::ReturnFreeMemory(std::size_t freedBytes) const {
  TrimHeapAfter(freedBytes);
}

void FastEngine::PrepareHeapForLargeLists() const {
  KeepLargeBlocksInTheHeap();
}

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

void FastEngine::DisposeBeside(std::function<void()> work, std::size_t bytes) const {
  if (bytes >= Limits().closeBesideBytes) {
    try {
      std::thread(std::move(work)).detach();
      return;
    } catch (...) {
      // No thread to be had: the work is done here.
    }
  }
  if (work) work();
}
