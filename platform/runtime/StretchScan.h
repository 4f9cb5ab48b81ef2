// SPDX-License-Identifier: MIT
#pragma once
// A stretch of a file's lines scanned as a load reads them (TextFile::ReadLn, the text-file
// rules), keeping of each line only a number the caller makes of it and where it begins: the
// piece that a whole scan (LineScan.h) and the engine's scan in parts (platform/runtime/engine)
// are made of.
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

class TextFile;

struct ScannedLines {
  // One number for each line, and where each line begins, then where the lines end.
  std::vector<std::uint64_t> values;
  std::vector<std::uint64_t> starts;
};

// How the lines of a stretch of the file ended.
struct ScanEnd {
  // Where they end: at the stretch's limit, at the end of the file or a byte 26, or at the line
  // that stopped them.
  std::uint64_t offset = 0;
  // They reached the limit: the lines go on in the next stretch.
  bool goesOn = false;
  // What stopped them at that line; none at a limit or at the end.
  std::exception_ptr error;
  // They end at a byte 26 at a line start.
  bool ctrlZ = false;
};

// The number kept for a line; it throws to stop the lines at that line. Each stretch of the file
// has one of its own, which makeValue makes, so it may remember what it saw.
using LineValue = std::function<std::uint64_t(std::string_view line)>;
using LineValueMaker = std::function<LineValue()>;

// Where a stretch puts the number and the start of each of its lines: first into its share of
// room made once for the whole file, then, once that is full, into vectors of its own.
struct ScanOutput {
  std::uint64_t* values = nullptr;
  std::uint64_t* starts = nullptr;
  std::size_t room = 0;
  std::size_t used = 0;
  std::vector<std::uint64_t> moreValues, moreStarts;

  void Add(std::uint64_t value, std::uint64_t start) {
    if (used < room) {
      values[used] = value;
      starts[used] = start;
      ++used;
    } else {
      moreValues.push_back(value);
      moreStarts.push_back(start);
    }
  }
};

// The lines of file (open for reading, standing at a line start) up to the line start limit.
ScanEnd ScanStretch(TextFile& file, std::uint64_t limit, ScanOutput& out, const LineValue& value);
