// SPDX-License-Identifier: MIT
#include "platform/runtime/InputBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/FileCalls.h"

using file_calls::Fail;
using file_calls::Fd;

std::string ReadInputBytes(const std::string& path, std::size_t limit) {
  // A FIFO is opened as any reader opens one: the command waits for its writer, as the user who
  // named it expects; the window never does, as it is only ever handed bytes.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) Fail(errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail(errno);
  if (S_ISDIR(st.st_mode)) Fail(EISDIR);
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit)
    throw InputTooLarge(limit);
  std::string bytes;
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    // One byte past the limit tells a stream that is too long from one that just fits.
    const std::size_t room = std::min(kBufferSize, limit + 1 - have);
    // A stream's bytes grow by doubling, but never past the limit's worth: once a doubling would
    // reach the limit, the room for all of it is taken at once (a growth of less than double
    // would double anyway).
    if (have + room > bytes.capacity()) {
      const std::size_t doubled = std::max(have + room, 2 * bytes.capacity());
      bytes.reserve(doubled >= limit ? limit + 1 : doubled);
    }
    bytes.resize(have + room);
    const std::size_t n = ReadSome(fd.Get(), bytes.data() + have, room);
    have += n;
    if (have > limit) throw InputTooLarge(limit);
    if (n == 0) break;
  }
  bytes.resize(have);
  return bytes;
}
