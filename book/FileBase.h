// SPDX-License-Identifier: MIT
#pragma once
// What the program last read or wrote of each data file whose content is the user's: the file's
// stamp and what it held. Before a write, a file whose stamp is no longer that was changed by
// another program, and what was read or written here is the base of a three-way merge with it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/FileStamp.h"
#include "platform/runtime/engine/LargeNumbers.h"

struct SeenFile {
  // Whether this run read or wrote the file (or found it missing) at all.
  bool known = false;
  // nullopt: there was no file.
  std::optional<FileStamp> stamp;

  // The file is no longer what was read or written: it exists and another program changed it.
  bool ChangedOutside(const std::string& fileName) const {
    if (!known) return false;
    const std::optional<FileStamp> now = StampOfFile(fileName);
    return now && now != stamp;
  }
};

// A hash of each stored line of "Calendario.ddt", in file order, rather than a second copy of a
// million lines. Made anew at every write, by the parts that write the lines.
using LineHashes = LargeNumbers;

// "Calendario.ddt": the hashes of the lines that were read or written.
struct AppointmentsBase : SeenFile {
  LineHashes lines;
};

// "Tarvel.ddt": the notes text as a load reads it (each line followed by CR LF).
struct NotesBase : SeenFile {
  std::string text;
};

struct FileBases {
  AppointmentsBase citas;
  NotesBase notas;
};
