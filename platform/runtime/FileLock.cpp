// SPDX-License-Identifier: MIT
#include "platform/runtime/FileLock.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/runtime/FileBytes.h"

using file_calls::Counted;
using file_calls::Fail;
using file_calls::Fd;

// LOCK_NB makes a conflicting lock fail at once instead of waiting. After any other failure the
// caller goes on without a lock.
void Lock(int fd, int operation) {
  if (Counted(FileOp::Lock, [&] { return ::flock(fd, operation | LOCK_NB); }) != 0 &&
      errno == EWOULDBLOCK)
    throw SharingViolation();
}

void RequireRegular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) Fail(EISDIR);
  if (!S_ISREG(st.st_mode)) Fail(EACCES);
}

// Opening a socket file gives ENXIO, which becomes error 5 like other files that are not regular.
int OpenError(int err) {
  return err == ENXIO ? EACCES : err;
}

Fd OpenForReading(const std::string& name) {
  // O_NONBLOCK keeps the open of a pipe from waiting for a writer, so RequireRegular gets to
  // refuse it.
  Fd fd(Counted(FileOp::Open,
                [&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
  if (!fd) Fail(OpenError(errno));
  struct stat st {};
  if (Counted(FileOp::Stat, [&] { return ::fstat(fd.Get(), &st); }) != 0) Fail(errno);
  RequireRegular(st);
  // The lock lasts as long as the returned descriptor stays open.
  Lock(fd.Get(), LOCK_SH);
  return fd;
}

std::string ReadWholeFile(const std::string& path) {
  // With O_NOFOLLOW a symbolic link as the last part of path fails with ELOOP. No lock is taken.
  Fd fd(Counted(FileOp::Open, [&] {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  }));
  if (!fd) Fail(OpenError(errno));
  struct stat st {};
  if (Counted(FileOp::Stat, [&] { return ::fstat(fd.Get(), &st); }) != 0) Fail(errno);
  RequireRegular(st);
  std::string bytes;
  ReadToEnd(fd.Get(), bytes);
  return bytes;
}
