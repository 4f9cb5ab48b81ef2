// SPDX-License-Identifier: MIT
#pragma once
// One diary per folder. The process that opens a diary holds its folder for the whole run, by the
// folder's identity (its device and inode) rather than by a path or an open of it: an exclusive
// flock on a lock file named from that identity and the user, beside a local socket named the
// same way, in a folder only the user can reach ($XDG_RUNTIME_DIR/mi-tarvel, or
// /tmp/mi-tarvel-<uid>); a folder there that another user owns or that others may write is never
// used, as it would let them hold the lock or answer for the window. So any path to the folder (a
// symbolic link, "..", a bind mount) and any mode of it the user may work in (0300, which cannot be
// listed or opened) count as the same diary. Where the folder can be opened, a flock on the folder
// itself also keeps other users' runs off it. A second start finds the folder held and reaches the
// holder through the socket, which carries the application's requests and answers as bytes. Both
// ends check that the other is the same user; the holder answers on threads of its own
// (RequestThreads.h).
#include <memory>
#include <string>

#include "platform/runtime/LocalSocket.h"
#include "platform/runtime/RequestThreads.h"

class DiaryFolder {
 public:
  // Tries to hold the folder for this process. Reads and writes no file of it.
  static DiaryFolder Hold(const std::string& folder);
  DiaryFolder(DiaryFolder&&) noexcept;
  DiaryFolder& operator=(DiaryFolder&&) noexcept;
  ~DiaryFolder();  // Lets the folder go.

  // False when another process holds the folder, or when the runtime folder was refused.
  bool Held() const;
  // Why no runtime folder could be used, in one line (code page 1252) that names it and says what
  // to do; "" when one is in use. Nothing was held and nobody can be asked.
  const std::string& Refusal() const;

  // When not held: a connection to the holder's socket, whose other end is checked to run as this
  // user. While the holder may be starting and does not listen yet, it is tried again until
  // tryUntil (once, when that has passed). None when held, or when no holder could be reached.
  local_socket::Socket ReachHolder(local_socket::Clock::time_point tryUntil) const;

  // When held: from now on the folder's socket takes the connections of other starts, each one
  // handed to answer on a thread of its own (RequestThreads.h). Only the first answer counts.
  void AnswerRequests(RequestThreads::Answer answer);
  // Ends the answering: no connection is taken or answered any more. Before what the answers
  // use goes (the application).
  void StopAnswering();
  // When not held: whether the holder listens on its socket (a window does; a command that holds
  // the folder for a moment does not).
  bool HolderListens() const;

  // The socket's path (for tests): "" when no private folder could be had for it.
  const std::string& SocketPath() const;

 private:
  struct Impl;
  explicit DiaryFolder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
