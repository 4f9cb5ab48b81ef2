// SPDX-License-Identifier: MIT
#pragma once
// "Calendario.ddt" as another program left it, read for a merge exactly as a load would read it:
// its lines up to the end, to a byte 26 at the start of a line, or to the first line that would
// stop a load, and from that byte or line on the bytes that a load would keep unread. Of each line
// only its hash and where it begins are kept: the few lines a merge takes from the file are read
// again from there, and a million lines are never held twice.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/TextFile.h"

struct FileAppointments {
  std::vector<std::uint64_t> hashes;
  // Where each line begins in the file, and after them where the lines end.
  std::vector<std::uint64_t> starts;
  // What a load would keep unread; nullopt when it would read the whole file.
  std::optional<std::string> rest;
};

// Opens file (which names name) for reading and reads it into read. Throws the open's
// EInOutError, or a read's when even the bytes to keep cannot be read.
void ScanAppointmentFile(TextFile& file, const std::string& name, FileAppointments& read);
// Line i of what ScanAppointmentFile read, as a load holds it, read again from the file still open.
std::string LineOfFile(TextFile& file, const FileAppointments& read, std::size_t i);
