// SPDX-License-Identifier: MIT
#pragma once
// Work over a large list split into parts that run side by side, one thread each: a million
// lines are sorted and turned into shown lines in a fraction of the time of one thread.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// How many parts a pass over this many bytes is worth: four megabytes or more each (below that,
// starting threads costs more than it saves), at most one per core and eight in all.
inline std::size_t PartsFor(std::size_t bytes) {
  constexpr std::size_t kBytesPerPart = 4 << 20;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(bytes / kBytesPerPart, 1, std::min<std::size_t>(cores, 8));
}

// A pass that does much more per line than read it (sorting, making display lines, fetching
// lines that lie scattered over memory) is worth a part at a quarter of a plain pass's bytes:
// a hundred thousand lines are worked side by side too.
inline std::size_t BusyPartsFor(std::size_t bytes) {
  return PartsFor(bytes * 4);
}

// Runs work(part) for every part from 0 to parts - 1, each on a thread of its own, and returns
// when all are done. The first error of a part is thrown here once all have ended.
template <class Work>
void InParts(std::size_t parts, const Work& work) {
  std::vector<std::exception_ptr> errors(parts);
  auto run = [&](std::size_t p) {
    try {
      work(p);
    } catch (...) {
      errors[p] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;
  try {
    threads.reserve(parts);
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (...) {
    // No more threads (or no memory for one) to be had: the parts not started run here.
    for (std::size_t p = started; p < parts; ++p) run(p);
  }
  if (parts > 0) run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}
