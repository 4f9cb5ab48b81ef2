// SPDX-License-Identifier: MIT
#pragma once
// The local socket between the run that holds a diary and other starts: an owned descriptor and
// the reads and writes of its requests, each bounded by a deadline, none of which ever waits
// past it.
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

namespace local_socket {

using Clock = std::chrono::steady_clock;

class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket();
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

sockaddr_un AddressOf(const std::string& path);
// The other end of a local socket runs as this user.
bool PeerIsUs(int fd);
// Waits for fd to be ready for events until the deadline; false when it is not by then.
bool WaitFor(int fd, short events, Clock::time_point deadline);
// Reads exactly size bytes before the deadline.
bool ReadExactly(int fd, char* into, std::size_t size, Clock::time_point deadline);
// Reads up to a line end (not kept) before the deadline; false past maxSize bytes.
bool ReadLine(int fd, std::string& line, std::size_t maxSize, Clock::time_point deadline);
// Sends all of bytes before the deadline.
bool SendAll(int fd, const char* bytes, std::size_t size, Clock::time_point deadline);

}  // namespace local_socket
