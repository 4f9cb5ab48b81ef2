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
// itself also keeps other users' runs off it. A second start finds the folder held and asks the
// holder, through the socket, to bring its window to the front, or hands it a calendar's bytes to
// import. Both ends check that the other is the same user; the holder answers on threads of its own
// (HolderRequests.h).
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

  // When not held: asks the holder to bring its window up; true once it has said it did, false
  // when it gave no answer within the time.
  bool AskHolderToRaise(std::chrono::milliseconds wait) const;

  // When held: from now on the folder's socket takes requests, and each request of a second
  // start runs raise in the event loop of the QCoreApplication, which must exist until
  // StopAnswering.
  void AnswerRaiseRequests(std::function<void()> raise);

  // When held (after AnswerRaiseRequests): from now on the calendar bytes of each import request
  // of another start go to import, on a thread of the folder's own; the work import gives back
  // runs in the event loop, and its answer (one line) goes back to that start. Requests that came
  // before wait until then.
  // name is what the other start calls the calendar, for the answer's words only.
  void AnswerImportRequests(
      std::function<std::function<std::string()>(std::string calendar, std::string name)> import);
  // Ends the answering: no request is taken or waited for any more. Before the application goes.
  void StopAnswering();
  // When not held: hands a calendar's bytes to the holder; its answer, or nullopt when it gave
  // none within the time.
  std::optional<std::string> AskHolderToImport(std::string_view calendar, std::string_view name,
                                               std::chrono::milliseconds wait) const;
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
