// SPDX-License-Identifier: MIT
// What both engines share: the parts of a pass, the care for the memory of large stores and the
// work done beside the caller, each by the engine's part count and whether it runs anything
// beside its caller (the reference engine does neither: one part, here, no advice).
#include "platform/runtime/engine/Engine.h"

#include <algorithm>
#include <thread>

#include "platform/runtime/engine/LargeBlocks.h"
#include "platform/runtime/engine/PartThreads.h"

std::size_t Engine::PartsFor(std::size_t bytes, std::size_t count, Pass pass) const {
  const std::size_t most = std::max<std::size_t>(1, limits_.parts);
  const std::size_t perPart = std::max<std::size_t>(1, limits_.bytesPerPart);
  std::size_t parts = 0;
  switch (pass) {
    case Pass::kPlain:
      parts = std::clamp<std::size_t>(bytes / perPart, 1, most);
      break;
    case Pass::kBusy:
      // Worth a part at a quarter of a plain pass's bytes: a hundred thousand lines are worked
      // side by side too.
      parts = std::clamp<std::size_t>(bytes / std::max<std::size_t>(1, perPart / 4), 1, most);
      break;
    case Pass::kBesideAnother:
      parts = std::clamp<std::size_t>(bytes / perPart, 1, most) / 2;
      break;
  }
  return std::max<std::size_t>(1, std::min(parts, count));
}

void Engine::RunParts(std::size_t parts, const std::function<void(std::size_t)>& work) const {
  if (sideBySide_) {
    RunOnThreads(parts, work);
    return;
  }
  for (std::size_t p = 0; p < parts; ++p) work(p);
}

void Engine::ReserveLarge(LargeNumbers& numbers, std::size_t n) const {
  numbers.reserve(n);
  AdviseLarge(numbers.data(), numbers.capacity() * sizeof(std::uint64_t));
}

void Engine::ReserveLarge(std::vector<std::uint64_t>& numbers, std::size_t n) const {
  numbers.reserve(n);
  AdviseLarge(numbers.data(), numbers.capacity() * sizeof(std::uint64_t));
}

void Engine::AdviseLarge(const void* data, std::size_t bytes) const {
  if (sideBySide_) AdviseHugePages(data, bytes);
}

void Engine::ReturnFreeMemory(std::size_t freedBytes) const {
  if (sideBySide_) TrimHeapAfter(freedBytes);
}

void Engine::PrepareHeapForLargeLists() const {
  if (sideBySide_) KeepLargeBlocksInTheHeap();
}

void Engine::DisposeBeside(std::function<void()> work, std::size_t bytes) const {
  if (sideBySide_ && bytes >= limits_.closeBesideBytes) {
    try {
      std::thread(std::move(work)).detach();
      return;
    } catch (...) {
      // No thread to be had: the work is done here.
    }
  }
  if (work) work();
}
