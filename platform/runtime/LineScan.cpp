// SPDX-License-Identifier: MIT
#include "platform/runtime/LineScan.h"

#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

// Scans a file from its start, in parts if the engine takes it on, else as one stretch here.
ScanEnd ScanLines(TextFile& file, const std::string& name, ScannedLines& lines,
                  const LineValueMaker& makeValue) {
  file.Reset();
  ScanEnd end;
  if (!CurrentEngine().ScanInParts(file, name, lines, makeValue, end)) {
    ScanOutput out;
    out.moreValues.swap(lines.values);
    out.moreStarts.swap(lines.starts);
    end = ScanStretch(file, UINT64_MAX, out, makeValue());
    lines.values.swap(out.moreValues);
    lines.starts.swap(out.moreStarts);
  }
  // Starts 0 and 10 with the end at 25 become 0, 10, 25, so the last line has an extent too.
  lines.starts.push_back(end.offset);
  return end;
}
