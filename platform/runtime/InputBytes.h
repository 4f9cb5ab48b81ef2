// SPDX-License-Identifier: MIT
#pragma once
// A file that a command is given to read (a calendar to import): a regular file, standard input,
// a FIFO or a /dev/fd path, read whole by the command itself, up to a limit, so that neither its
// size nor a writer that never ends can take the machine's memory.
#include <cstddef>
#include <stdexcept>
#include <string>

// The largest calendar the program takes, from the command line and through a window's socket.
inline constexpr std::size_t kCalendarSizeLimit = std::size_t{256} << 20;

// More than the limit: a regular file at once by its size, a stream as soon as it passes it.
class InputTooLarge : public std::runtime_error {
 public:
  explicit InputTooLarge(std::size_t limit)
      : std::runtime_error("more than " + std::to_string(limit) + " bytes"), Limit(limit) {}
  std::size_t Limit;
};

// The bytes of path. Throws EInOutError (a folder is "File access denied"), InputTooLarge.
std::string ReadInputBytes(const std::string& path, std::size_t limit);
