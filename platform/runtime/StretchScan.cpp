// SPDX-License-Identifier: MIT
#include "platform/runtime/StretchScan.h"

#include "platform/runtime/LineReader.h"
#include "platform/runtime/TextFile.h"

ScanEnd ScanStretch(TextFile& file, std::uint64_t limit, ScanOutput& out, const LineValue& value) {
  // A reader of its own over the file's bytes from where it stands: the lines are split in its
  // buffer without a copy, which is most of what a scan costs.
  LineReader reader([&file](char* into, std::size_t size) { return file.ReadBytes(into, size); },
                    file.NextLineOffset());
  std::string_view line;
  for (;;) {
    const std::uint64_t start = reader.Offset();
    if (start >= limit) return {start, true, nullptr};
    try {
      switch (reader.Read(line)) {
        case LineReader::Next::kEnd:
          return {start, false, nullptr};
        case LineReader::Next::kCtrlZ:
          return {start, false, nullptr, true};
        case LineReader::Next::kLine:
          out.Add(value(line), start);
          break;
      }
    } catch (...) {
      return {start, false, std::current_exception()};
    }
  }
}
