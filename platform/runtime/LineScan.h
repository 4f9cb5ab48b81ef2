// SPDX-License-Identifier: MIT
#pragma once
// A file's lines scanned as a load reads them (TextFile::ReadLn, the text-file rules), up to the
// end, to a byte 26 at a line start, or to the first line that stops the caller, keeping of each
// line only a number the caller makes of it and where it begins. A large file is scanned in
// parts at once by the engine (platform/runtime/engine), through the same reader
// (StretchScan.h).
#include <string>

#include "platform/runtime/StretchScan.h"

// Opens file (which names name) for reading and scans all of it into lines; the room lines
// holds (its capacity) is used first. Returns how the lines ended. Throws the open's EInOutError.
ScanEnd ScanLines(TextFile& file, const std::string& name, ScannedLines& lines,
                  const LineValueMaker& makeValue);
