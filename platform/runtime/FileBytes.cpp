// SPDX-License-Identifier: MIT
#include "platform/runtime/FileBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/runtime/FileCalls.h"

using file_calls::Counted;
using file_calls::Fail;
using file_calls::Fd;

// A read cut short by a signal is made again. The count may be below size, and 0 means the end of
// the file.
std::size_t ReadSome(int fd, char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = Counted(FileOp::Read, [&] { return ::read(fd, into, size); });
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) Fail(errno);
  }
}

// Reads the rest of the file into bytes, from its first free position on.
void ReadToEnd(int fd, std::string& bytes) {
  std::size_t have = bytes.size();
  for (;;) {
    // Each round adds a full buffer of room behind what is already there, so the read lands
    // directly in the string.
    bytes.resize(have + kBufferSize);
    const std::size_t n = ReadSome(fd, bytes.data() + have, kBufferSize);
    have += n;
    // A short read does not end the loop, only one of 0 bytes: a file of 100 bytes takes two
    // reads, 100 and then 0.
    if (n == 0) break;
  }
  bytes.resize(have);
}

void WriteAll(int fd, std::string_view bytes, std::size_t chunk) {
  while (!bytes.empty()) {
    const ssize_t n = Counted(
        FileOp::Write, [&] { return ::write(fd, bytes.data(), std::min(bytes.size(), chunk)); });
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    // The system may take fewer bytes than offered, so only the count it reports is dropped and
    // the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void WriteAllAt(int fd, std::string_view bytes, off_t at, std::size_t chunk) {
  while (!bytes.empty()) {
    const ssize_t n = Counted(FileOp::Write, [&] {
      return ::pwrite(fd, bytes.data(), std::min(bytes.size(), chunk), at);
    });
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    // pwrite does not move the descriptor's position, so the offset advances here: 150 KiB from 0
    // in 64 KiB chunks go to 0, 65536 and 131072.
    at += n;
  }
}

void Sync(int fd) {
  // EINVAL: a file that cannot be synced (a pipe, some special files) has nothing to wait for.
  if (Counted(FileOp::Sync, [fd] { return ::fsync(fd); }) != 0 && errno != EINVAL) Fail(errno);
}

void SyncDirectory(const std::string& directory) {
  Fd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.Get());
}

void Allocate(int fd, off_t size) {
  if (size == 0) return;
  if (Counted(FileOp::Allocate, [&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }) == 0)
    return;
  // These three mean that no room can be reserved here; anything else, such as ENOSPC, throws.
  if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) Fail(errno);
}

// Reports failure as false instead of throwing, and starts at offset 0 wherever the descriptor's
// position is.
bool WriteBack(int fd, const std::string& old) noexcept {
  std::string_view rest = old;
  off_t at = 0;
  while (!rest.empty()) {
    const ssize_t n = ::pwrite(fd, rest.data(), std::min(rest.size(), kBufferSize), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  // The cut comes after the writing because the file may have grown: with 10 old bytes in a file
  // of 25, the last 15 go. True also means that fsync succeeded.
  return ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
}
