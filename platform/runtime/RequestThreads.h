// SPDX-License-Identifier: MIT
#pragma once
// How the run that holds a diary answers other starts on its socket: each connection whose other
// end runs as this user on a thread of its own, at most a few at once, so that no sender, however
// slow, idle or large, can hold up the event loop. What the requests say, and how long each may
// take, is the caller's answer's business; the threads only carry the connections.
#include <functional>
#include <memory>
#include <stop_token>

#include "platform/runtime/LocalSocket.h"

class RequestThreads {
 public:
  // On a connection's own thread: the connection, closed once it returns, and a token whose stop
  // Stop requests, so that an answer waiting for anything gives up then.
  using Answer = std::function<void(const local_socket::Socket& client, std::stop_token stopping)>;

  // Answers on listener (a listening socket, which stays the caller's) from now on.
  RequestThreads(int listener, Answer answer);
  // Stop.
  ~RequestThreads();
  RequestThreads(const RequestThreads&) = delete;
  RequestThreads& operator=(const RequestThreads&) = delete;

  // Takes no new connection, requests the stop of those being answered, cuts off those whose
  // sender stalls, and waits for every connection's thread to end.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
