// SPDX-License-Identifier: MIT
#include "platform/runtime/LineWriter.h"

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/TStrings.h"

// Writes the lines from first up to, not including, last at a given offset, and reports them to
// alongside once their bytes are written.
void WriteLinesAt(int fd, const TStrings& lines, int first, int last, off_t at,
                  std::size_t bufferBytes, const std::function<void(int, int)>& alongside) {
  int next = first;
  int written = first;
  BufferLines(
      bufferBytes,
      [&](std::string_view& line) {
        if (next == last) return false;
        line = lines.Get(next++);
        return true;
      },
      [&](std::string_view bytes, int held) {
        WriteAllAt(fd, bytes, at, bufferBytes);
        at += static_cast<off_t>(bytes.size());
        // No line ends in these bytes (the body of an overlong line, say), so there is none to
        // report yet.
        if (held == 0) return;
        if (alongside) alongside(written, written + held);
        written += held;
      });
}
