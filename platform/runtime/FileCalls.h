// SPDX-License-Identifier: MIT
#pragma once
// The system calls of the file code, as the fault seam lets them run, and an owned descriptor:
// shared by the text files and the in-place copies they keep.
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileFaults.h"

namespace file_calls {

[[noreturn]] inline void Fail(int err) {
  throw InOutErrorFromErrno(err);
}

// A system call as the fault seam lets it run: a fault set for its operation fails it as the
// system would (-1, errno set) without making it, so the caller's own handling of that failure
// runs.
template <class SystemCall>
auto Counted(FileOp op, SystemCall call) -> decltype(call()) {
  if (const int err = TakeFileFault(op)) {
    errno = err;
    return -1;
  }
  return call();
}

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }
  // Closes and reports a failure (a write that only shows at close), or 0.
  int Close() {
    if (fd_ < 0) return 0;
    // A close that the seam fails still releases the descriptor, as a failing close does.
    const int fault = TakeFileFault(FileOp::Close);
    const int rc = ::close(std::exchange(fd_, -1));
    if (fault) return fault;
    return rc == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace file_calls
