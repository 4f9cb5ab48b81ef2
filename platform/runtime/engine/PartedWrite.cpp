// SPDX-License-Identifier: MIT
// The write of a large list in parts side by side, each at its own place in the file: the lines
// are copied for the write while the system takes the bytes before them.
#include "platform/runtime/FileBytes.h"
#include "platform/runtime/LineWriter.h"
#include "platform/runtime/engine/FastEngine.h"

namespace {

// Writes lines first to last - 1 from offset at of the file on, as BufferLines makes them; after
// each buffer's write, alongside(from, to), when given, on the lines that ended in it.
void WriteLinesAt(int fd, LineSpan lines, std::size_t first, std::size_t last, off_t at,
                  std::size_t bufferBytes, const std::function<void(int, int)>& alongside) {
  std::size_t next = first;
  auto written = static_cast<int>(first);
  BufferLines(
      bufferBytes,
      [&](std::string_view& line) {
        if (next == last) return false;
        line = lines[next++];
        return true;
      },
      [&](std::string_view bytes, int held) {
        WriteAllAt(fd, bytes, at, bufferBytes);
        at += static_cast<off_t>(bytes.size());
        if (held == 0) return;
        if (alongside) alongside(written, written + held);
        written += held;
      });
}

}  // namespace

void FastEngine::WriteLines(int fd, off_t start, LineSpan lines, std::size_t parts,
                            const std::function<void(int, int)>& alongside) const {
  const std::size_t n = lines.Count();
  const auto firstOf = [&](std::size_t p) { return n * p / parts; };
  // Each part finds where its bytes begin from the lengths of the lines before it, which the
  // entries give without touching a line: the first part begins at once.
  RunParts(parts, [&](std::size_t p) {
    off_t at = start;
    for (std::size_t i = 0; i < firstOf(p); ++i)
      at += static_cast<off_t>(lines.entries[i].length + 2);
    WriteLinesAt(fd, lines, firstOf(p), firstOf(p + 1), at, Limits().writeBufferBytes, alongside);
  });
}
