// SPDX-License-Identifier: MIT
#pragma once
// The one writer of every file the program writes (the data files, exports, in-place copies,
// rescue files, the sync's set-up, state and journal): the new content goes to a temporary file
// beside the file it replaces, locked for its life, synced, and only then given the file's name,
// so the old file stays whole until the new one is complete. Every step goes through the fault
// seam. A run killed half-way leaves its temporary file unlocked, and the next write beside the
// same file removes it (RemoveLeftoverTemporaries).
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/FileCalls.h"

class AtomicFile {
 public:
  // A temporary file (mode 0600) beside target, which is a path whose last part is no link, named
  // as TemporaryPattern says. Leftovers of killed runs beside target are removed first. nullopt
  // when the folder takes no new file (err: the errno), for a writer that can write in place.
  static std::optional<AtomicFile> TryBeside(const std::string& target, int& err);
  // The same, throwing EInOutError.
  static AtomicFile Beside(const std::string& target);

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Not installed: the temporary file goes and the target stays as it was.
  ~AtomicFile();

  int Descriptor() const { return fd_.Get(); }
  // Writes all of bytes at the file's position.
  void Write(std::string_view bytes);
  // The content is on the disk and has its permission bits. Throws EInOutError.
  void Seal(mode_t bits);
  // Closes it and gives it the target's name, replacing what stood there; the folder is synced.
  // Throws EInOutError; the target is then as it was.
  void Install();
  // Seal and Install.
  void Commit(mode_t bits);
  // Seals it and gives it the first name of name(1), name(2), ... up to name(tries) that is not
  // taken (in the target's folder; nothing is ever replaced). Returns that path. Throws
  // EInOutError.
  std::string InstallUnderNewName(mode_t bits, const std::function<std::string(int)>& name,
                                  int tries);

 private:
  AtomicFile(std::string target, std::string temporary, file_calls::Fd fd);
  void Abandon() noexcept;
  std::string target_;
  std::string temporary_;
  file_calls::Fd fd_;
};

// Replaces the whole of path with bytes through an AtomicFile, with those permission bits. A
// symbolic link stays and the file it names is replaced, under FileBehindLinks' rule. Throws
// EInOutError.
void ReplaceFile(const std::string& path, std::string_view bytes, mode_t bits);
// Adds bytes at the end of path by the same writer: the file then holds its old content or all of
// the new, never a part. A missing file is made. Throws EInOutError.
void AppendToFile(const std::string& path, std::string_view bytes, mode_t bits);
