// SPDX-License-Identifier: MIT
// The notes' three-way merge against what it must keep: a side unchanged gives the other side;
// the result's lines are lines of the pane or of the file, none invented, each ending with CR LF;
// and every line that the pane or the file holds and the base does not is in the result.
//
// Input: base, pane and file texts, split at bytes 0xFE; '\n' ends a line. Each text is given as
// a load reads a text back: every line ends with CR LF.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "book/NotesMerge.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "notes merge: %s\n", what);
  std::abort();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) Fail("a line without CR LF");
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Each line followed by CR LF; a CR that does not end a line is left out, as a load drops it.
std::string AsRead(const std::string& raw) {
  std::string text, line;
  for (const char c : raw) {
    if (c == '\n') {
      text += line + "\r\n";
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) text += line + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string parts[3];
  int part = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFE && part < 2)
      ++part;
    else
      parts[part] += static_cast<char>(data[i]);
  }
  const std::string base = AsRead(parts[0]), ours = AsRead(parts[1]), theirs = AsRead(parts[2]);

  const std::string merged = MergeNotes(base, ours, theirs);

  if (ours == base && merged != theirs) Fail("the pane unchanged, the file not taken");
  if (theirs == base && merged != ours) Fail("the file unchanged, the pane not taken");
  const std::vector<std::string> result = LinesOf(merged);
  const std::vector<std::string> baseLines = LinesOf(base);
  const std::vector<std::string> ourLines = LinesOf(ours);
  const std::vector<std::string> theirLines = LinesOf(theirs);
  const std::set<std::string> inResult(result.begin(), result.end());
  const std::set<std::string> inBase(baseLines.begin(), baseLines.end());
  std::set<std::string> inSides(ourLines.begin(), ourLines.end());
  inSides.insert(theirLines.begin(), theirLines.end());
  for (const auto& line : result)
    if (!inSides.count(line)) Fail("a line that neither side has");
  for (const auto* side : {&ourLines, &theirLines})
    for (const auto& line : *side)
      if (!inBase.count(line) && !inResult.count(line)) Fail("an added line is lost");
  return 0;
}
