// SPDX-License-Identifier: MIT
#pragma once
// How the run that holds a diary answers other starts on its socket: on threads of its own, each
// connection under a deadline and a size limit, at most a few at once, so that no sender, however
// slow, idle or large, can hold up the event loop. What a request asks of the window runs in the
// event loop of the QCoreApplication, which must outlive Stop.
//
// The requests: "raise\n", answered "raised\n" once the window is up; "import", the calendar's
// size in decimal and a line end, the name its sender gives it and a line end, then its bytes,
// answered with one line.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class HolderRequests {
 public:
  // In the event loop.
  using Raise = std::function<void()>;
  // On a request's own thread, with the calendar's bytes: the work that must run in the event
  // loop, which gives the answer line.
  using Import =
      std::function<std::function<std::string()>(std::string calendar, std::string name)>;

  // Answers on listener (a listening socket, which stays the caller's) from now on.
  explicit HolderRequests(int listener);
  // Stop.
  ~HolderRequests();
  HolderRequests(const HolderRequests&) = delete;
  HolderRequests& operator=(const HolderRequests&) = delete;

  void SetRaise(Raise raise);
  // Until one is set, an import request waits for it (as long as its sender waits).
  void SetImport(Import import);
  // Takes no new request, gives up on those waiting for the event loop, and waits for every
  // request's thread to end.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
