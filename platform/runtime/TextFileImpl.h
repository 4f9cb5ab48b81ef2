// SPDX-License-Identifier: MIT
#pragma once
// A text file's state, shared by the files that hold its jobs: the reading (TextFileRead.cpp),
// the writing (TextFileWrite.cpp), the atomic replacement (AtomicWrite.cpp), the write in place
// (InPlaceWrite.cpp).
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/FileCalls.h"
#include "platform/runtime/FileStamp.h"
#include "platform/runtime/LineReader.h"
#include "platform/runtime/TextFile.h"

struct TextFile::Impl {
  enum class Mode { kClosed, kReading, kWriting };

  std::string name;
  Mode mode = Mode::kClosed;
  // Reading: the file. Writing in place: the target.
  file_calls::Fd fd;

  // Reading: its lines, by the text-file rules.
  std::optional<LineReader> reader;
  std::uint64_t lastLineOffset = 0;

  // Reading: the file as it was opened. Writing: the file put in place.
  std::optional<FileStamp> stamp;

  // Writing.
  std::string out;
  std::string targetPath;  // The file replaced (a symbolic link's target, so the link stays).
  std::optional<AtomicFile> beside;  // The new file; none when writing in place.
  file_calls::Fd target;             // The old file, locked until the new one has taken its place.
  bool hadOldFile = false;
  struct stat oldFile {};

  void RequireMode(Mode wanted) const {
    if (mode != wanted) file_calls::Fail(EBADF);
  }
  bool InPlace() const { return !beside; }
  // Where a write's bytes go: the new file beside the target, or the target itself.
  int WriteFd() const { return beside ? beside->Descriptor() : fd.Get(); }
  // The write is given up: the old file stays as it was and no temporary file is left behind.
  void Abandon() noexcept;
  void Flush();
  void FlushIfFull();
  void TakeStamp();
  // Ends a write: in place (CommitInPlace) or by replacing the file (CommitReplacing).
  void Commit();
  void CommitInPlace();
  // After a failed in-place write: the old content back in the file. False when that failed too,
  // and the copy must stay for the next start.
  bool PutBack(const std::string& old) noexcept;
  void CommitReplacing();
};
