// SPDX-License-Identifier: MIT
#pragma once
// One diary per folder. The process that opens a diary holds its folder for the whole run, by the
// folder's identity (its device and inode) rather than by a path or an open of it: an exclusive
// flock on a lock file named from that identity and the user, beside a local socket named the
// same way, in a folder only the user can reach ($XDG_RUNTIME_DIR/mi-tarvel, or
// /tmp/mi-tarvel-<uid>). So any path to the folder (a symbolic link, "..", a bind mount) and any
// mode of it the user may work in (0300, which cannot be listed or opened) count as the same
// diary. Where the folder can be opened, a flock on the folder itself also keeps other users'
// runs off it. A second start finds the folder held and asks the holder, through the socket, to
// bring its window to the front. Both ends check that the other is the same user.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DiaryFolder {
 public:
  // Tries to hold the folder for this process. Reads and writes no file of it.
  static DiaryFolder Hold(const std::string& folder);
  DiaryFolder(DiaryFolder&&) noexcept;
  DiaryFolder& operator=(DiaryFolder&&) noexcept;
  ~DiaryFolder();  // Lets the folder go.

  // False when another process holds the folder.
  bool Held() const;

  // When not held: asks the holder to bring its window up; true once it has said it did, false
  // when it gave no answer within the time.
  bool AskHolderToRaise(std::chrono::milliseconds wait) const;

  // When held: from now on each request of a second start runs raise in the event loop of the
  // QCoreApplication, which must exist. Requests that came before wait until then.
  void AnswerRaiseRequests(std::function<void()> raise);

  // When held: from now on each import request of another start runs import in the event loop,
  // with the calendar file's path, and its answer (one line) goes back to that start. Until then
  // import requests get no answer.
  void AnswerImportRequests(std::function<std::string(const std::string& calendarPath)> import);
  // When not held: hands a calendar file's path (absolute, no line break) to the holder; its
  // answer, or nullopt when it gave none within the time.
  std::optional<std::string> AskHolderToImport(const std::string& calendarPath,
                                               std::chrono::milliseconds wait) const;

  // The socket's path (for tests): "" when no private folder could be had for it.
  const std::string& SocketPath() const;

 private:
  struct Impl;
  explicit DiaryFolder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
