// SPDX-License-Identifier: MIT
#include "book/AppointmentFileScan.h"

#include <optional>
#include <string_view>

#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/DateTexts.h"
#include "book/KeptPart.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/LineReader.h"
#include "platform/runtime/LineScan.h"

namespace {

// What a merge keeps of a line of the file: its hash, once its date was read as a load reads it
// (a bad date stops the lines there). The lines of a day mostly stand together: a key that was
// just read is not read again.
LineValue HashOfCheckedLine() {
  return [lastKey = std::optional<std::string>()](std::string_view line) mutable {
    if (line.size() < kKeyLength || !lastKey || line.compare(0, kKeyLength, *lastKey) != 0) {
      DayOfStoredLine(line);
      if (line.size() >= kKeyLength) lastKey = line.substr(0, kKeyLength);
    }
    return LineHash(line);
  };
}

}  // namespace

void ScanAppointmentFile(TextFile& file, const std::string& name, FileAppointments& read) {
  ScannedLines lines;
  lines.values.swap(read.hashes);
  lines.starts.swap(read.starts);
  const ScanEnd end = ScanLines(file, name, lines, HashOfCheckedLine);
  read.hashes.swap(lines.values);
  read.starts.swap(lines.starts);
  if (end.error || end.ctrlZ) {
    // The line that stops a load, or a byte 26, and all after it are kept, as a load keeps them;
    // when even that cannot be read, the write fails and the file stays as it is.
    KeptPart kept;
    kept.KeepFrom(name, end.offset);
    if (!kept.bytes) {
      if (end.error) std::rethrow_exception(end.error);
      kept.bytes = ReadFileBytesFrom(name, end.offset);
    }
    read.rest = std::move(kept.bytes);
  }
}

std::string LineOfFile(TextFile& file, const FileAppointments& read, std::size_t i) {
  // The file is still open: just the line's bytes are read again, and taken by the same rules.
  const std::uint64_t from = read.starts[i];
  file.SeekLine(from);
  std::string bytes(static_cast<std::size_t>(read.starts[i + 1] - from), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = file.ReadBytes(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  std::string copy;
  return std::string(LineReader::LineOf(bytes, copy));
}
