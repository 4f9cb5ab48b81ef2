// SPDX-License-Identifier: MIT
#pragma once
// What one thread at a time may use (a collator, the line a shared list made last): each use
// holds a Use for its length, and a use from a second thread while the first is under way is a
// fault of the program, which stops it at once with a message instead of corrupting what both
// read. A thread may nest uses of its own.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

class OneUserAtATime {
 public:
  OneUserAtATime() = default;
  OneUserAtATime(const OneUserAtATime&) = delete;
  OneUserAtATime& operator=(const OneUserAtATime&) = delete;

  class Use {
   public:
    Use(const OneUserAtATime& thing, const char* what) : thing_(thing) {
      const std::thread::id me = std::this_thread::get_id();
      std::thread::id none;
      if (thing_.user_.load(std::memory_order_acquire) == me) {
        ++thing_.depth_;
        return;
      }
      if (!thing_.user_.compare_exchange_strong(none, me, std::memory_order_acquire)) {
        std::fprintf(stderr, "Mi Tarvel: %s used by two threads at once\n", what);
        std::abort();
      }
      thing_.depth_ = 1;
    }
    ~Use() {
      if (--thing_.depth_ == 0) thing_.user_.store(std::thread::id(), std::memory_order_release);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    const OneUserAtATime& thing_;
  };

 private:
  mutable std::atomic<std::thread::id> user_{};
  // Only the user touches it.
  mutable int depth_ = 0;
};
