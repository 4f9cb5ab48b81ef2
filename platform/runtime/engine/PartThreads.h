// SPDX-License-Identifier: MIT
#pragma once
// The fast engine's parts, one thread each: a million lines are sorted and turned into shown
// lines in a fraction of the time of one thread.
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

// Runs work(part) for every part from 0 to parts - 1, each on a thread of its own (the first on
// the caller's), and returns when all are done. The first error of a part is thrown here once
// all have ended.
template <class Work>
void RunOnThreads(std::size_t parts, const Work& work) {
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
