// SPDX-License-Identifier: MIT
// The write of a large list in parts side by side, each at its own place in the file: the lines
// are copied for the write while the system takes the bytes before them.
#include "platform/runtime/LineWriter.h"
#include "platform/runtime/TStrings.h"
#include "platform/runtime/engine/FastEngine.h"

void FastEngine::WriteLines(int fd, off_t start, const TStrings& lines, std::size_t parts,
                            const std::function<void(int, int)>& alongside) const {
  const auto n = static_cast<std::size_t>(lines.Count());
  const auto firstOf = [&](std::size_t p) { return static_cast<int>(n * p / parts); };
  // Each part finds where its bytes begin from the lengths of the lines before it, which the
  // list's index gives without touching a line: the first part begins at once.
  RunParts(parts, [&](std::size_t p) {
    off_t at = start;
    for (int i = 0; i < firstOf(p); ++i) at += static_cast<off_t>(lines.Get(i).size() + 2);
    WriteLinesAt(fd, lines, firstOf(p), firstOf(p + 1), at, Limits().writeBufferBytes, alongside);
  });
}
