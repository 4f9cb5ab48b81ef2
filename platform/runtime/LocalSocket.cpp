// SPDX-License-Identifier: MIT
#include "platform/runtime/LocalSocket.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace local_socket {

// Reads and writes a local socket against a fixed deadline: ReadLine goes through ReadExactly,
// which waits in WaitFor before each receive, while SendAll waits there only when a send would
// block. A false result may come after part of the data has moved.
Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path));
  return address;
}

bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The cast drops fractions, so 0.9 ms left counts as none; a negative timeout would make poll
    // wait without end.
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left.count()));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

bool ReadExactly(int fd, char* into, std::size_t size, Clock::time_point deadline) {
  std::size_t have = 0;
  while (have < size) {
    if (!WaitFor(fd, POLLIN, deadline)) return false;
    const ssize_t n = ::recv(fd, into + have, size - have, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    have += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadLine(int fd, std::string& line, std::size_t maxSize, Clock::time_point deadline) {
  line.clear();
  char c = 0;
  // Byte by byte, so that what follows the line end stays in the socket for the next read.
  while (ReadExactly(fd, &c, 1, deadline)) {
    if (c == '\n') return true;
    // With maxSize 3, "abc" and its line end pass; a fourth byte fails.
    if (line.size() == maxSize) return false;
    line += c;
  }
  return false;
}

bool SendAll(int fd, const char* bytes, std::size_t size, Clock::time_point deadline) {
  while (size > 0) {
    // Without MSG_NOSIGNAL, a peer that has closed could raise SIGPIPE here instead of giving an
    // error.
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && WaitFor(fd, POLLOUT, deadline)) continue;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace local_socket
