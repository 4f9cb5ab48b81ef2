// SPDX-License-Identifier: MIT
// A sort whose parts run side by side, where one part runs out of memory: the list is sorted the
// slow way instead, with every line once. The allocator of this suite refuses large blocks to
// the sort's helper threads while a test asks it to.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/LineOrder.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/engine/Engine.h"

namespace {

std::atomic<bool> refusing = false;
constexpr std::size_t kRefusedFrom = 512 * 1024;
std::thread::id testThread;
std::atomic<int> refused = 0;

}  // namespace

namespace {
void RefuseWhenAsked(std::size_t bytes) {
  if (refusing && bytes >= kRefusedFrom && std::this_thread::get_id() != testThread) {
    ++refused;
    throw std::bad_alloc();
  }
}
}  // namespace

#ifdef TARVEL_WRAPPED_NEW
// ThreadSanitizer's runtime defines operator new itself: the link sends every call of it here
// instead (-Wl,--wrap=_Znwm), and this one goes on to the runtime's.
extern "C" void* __real__Znwm(std::size_t bytes);
extern "C" void* __wrap__Znwm(std::size_t bytes) {
  RefuseWhenAsked(bytes);
  return __real__Znwm(bytes);
}
#else
void* operator new(std::size_t bytes) {
  RefuseWhenAsked(bytes);
  if (void* block = std::malloc(bytes ? bytes : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
#endif

namespace {

constexpr LineOrder kDayOrder{10};

TEST(SortOutOfMemory, APartThatRunsOutLeavesTheListToTheSlowSort) {
  // Two parts, whatever the machine.
  EngineForTests engine(MakeFastEngine({.parts = 2}));
  // Two days: the first part sorts the larger on this thread, the second the other on a thread
  // of its own, whose blocks for it are refused.
  // Megabytes of them, so the sort runs in parts.
  const std::string padding(30, 'x');
  std::vector<std::string> input;
  for (int i = 0; i < 45000; ++i)
    input.push_back("2025-03-01;cita " + std::to_string(i * 7919 % 45000) + padding);
  for (int i = 0; i < 35000; ++i)
    input.push_back("2025-03-02;cita " + std::to_string(i * 7919 % 35000) + padding);
  std::mt19937 random(3);
  std::shuffle(input.begin(), input.end(), random);
  std::vector<std::string> expected = input;
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return kDayOrder.Compare(a, b) < 0; });

  TStrings list(kDayOrder);
  list.BeginUpdate();
  for (const auto& line : input) list.Add(line);
  testThread = std::this_thread::get_id();
  refusing = true;
  list.EndUpdate();
  refusing = false;
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.Get(i));
  EXPECT_GT(refused, 0);
  EXPECT_TRUE(lines == expected);
}

}  // namespace
