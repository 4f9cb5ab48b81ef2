// SPDX-License-Identifier: MIT
#pragma once
// What the fuzz targets share: a scratch folder of their own as the current folder (the data
// files are opened by bare name), whole-file helpers, and the line rules of the data files
// written out once more, plainly, as the answer the readers are checked against.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Makes a fresh folder under /tmp the current folder, once per process. So a target run by hand
// needs its corpus folders and -artifact_prefix as absolute paths (scripts/fuzz.sh gives them).
void EnterScratchFolder();
// The scratch folder, and the diary's world as the book's targets read it: the clock at noon on
// 5 March 2024, dates as day/month/year, Spanish collation. Once per process.
void EnterScratchDiary();
void WriteWholeFile(const char* name, std::string_view bytes);
std::string ReadWholeFile(const char* name);

// One line as the rules read it: where it starts in the file and its bytes.
struct ReferenceLine {
  std::uint64_t offset;
  std::string text;
};
struct ReferenceRead {
  std::vector<ReferenceLine> lines;
  // Where reading ended: the file's size, or the offset of a byte 26 at a line start.
  std::uint64_t end = 0;
};
// A line ends at LF; no CR is part of a line (the CR of CR LF and a lone CR alike); a last line
// without LF is read whole; the file ends when no byte is left or the next line starts with 26.
ReferenceRead ReadByTheRules(std::string_view bytes);

// Stops the run with a message when a check fails, so libFuzzer keeps the input.
[[noreturn]] void Found(const std::string& what);
#define FUZZ_CHECK(condition, what) \
  do {                              \
    if (!(condition)) Found(what);  \
  } while (0)
