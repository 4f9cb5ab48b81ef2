// SPDX-License-Identifier: MIT
#pragma once
// Lines written as the data files hold them, each followed by CR LF, gathered into a buffer of
// bufferBytes (a megabyte: a million lines take few system calls).
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

// Copies the lines that next gives (one per call, false when none is left), each followed by
// CR LF, into a buffer of their own filled by hand, and hands each full buffer to out(bytes,
// lines), lines being how many lines end in those bytes. A line longer than the buffer is handed
// over as it stands, then its CR LF.
template <class NextLine, class Out>
void BufferLines(std::size_t bufferBytes, NextLine&& next, Out&& out) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(bufferBytes);
  std::size_t used = 0;
  int held = 0;
  std::string_view line;
  while (next(line)) {
    if (used + line.size() + 2 > bufferBytes) {
      out(std::string_view(buffer.get(), used), held);
      used = 0;
      held = 0;
      if (line.size() + 2 > bufferBytes) {
        out(line, 0);
        out(std::string_view("\r\n"), 1);
        continue;
      }
    }
    std::memcpy(buffer.get() + used, line.data(), line.size());
    used += line.size();
    buffer[used++] = '\r';
    buffer[used++] = '\n';
    ++held;
  }
  out(std::string_view(buffer.get(), used), held);
}
