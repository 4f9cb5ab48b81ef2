// SPDX-License-Identifier: MIT
#pragma once
// Work run on a thread of its own while the caller goes on; Wait, and the end, wait for it.
#include <functional>
#include <system_error>
#include <thread>

#include "platform/runtime/engine/Engine.h"

class WorkBeside {
 public:
  WorkBeside() = default;
  // Throws std::system_error when no thread can be had, and when the engine in use runs nothing
  // beside its caller (the reference engine): the caller then does the work its own way.
  explicit WorkBeside(std::function<void()> work) {
    if (!CurrentEngine().SideBySide())
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    thread_ = std::thread(std::move(work));
  }
  ~WorkBeside() { Wait(); }
  WorkBeside(WorkBeside&& other) noexcept = default;
  WorkBeside& operator=(WorkBeside&& other) noexcept {
    if (this != &other) {
      Wait();
      thread_ = std::move(other.thread_);
    }
    return *this;
  }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};
