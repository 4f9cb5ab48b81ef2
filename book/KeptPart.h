// SPDX-License-Identifier: MIT
#pragma once
// What a load never read of a data file, kept so the next write puts it back after what the
// window holds: nothing of a file is lost because one line of it is bad or unreadable.
#include <cstdint>
#include <optional>
#include <string>

struct KeptPart {
  bool active = false;
  // Where in the file the unread part begins.
  std::uint64_t offset = 0;
  // Its bytes; nullopt while they still have to be read (the open or a read failed), which is done
  // just before the next write.
  std::optional<std::string> bytes;
  // The window holds what the file held after a complete load or a write of ours; an open that
  // fails then keeps nothing, since nothing of the file is missing from the window.
  bool held = false;

  // A complete load: the window holds the whole file.
  void Clear() {
    *this = KeptPart{};
    held = true;
  }
  // A load that read to the file's end: complete, or up to a byte 26 at a line start, whose
  // bytes from there on KeepFrom has kept (they are no text of the window, but part of the file).
  void Loaded(bool endedAtCtrlZ) {
    if (endedAtCtrlZ)
      held = true;
    else
      Clear();
  }
  // The load stopped at offset; takes the rest of the file now if it can.
  void KeepFrom(const std::string& fileName, std::uint64_t fromOffset);
  // The file could not be opened for reading; unless the window already holds it, it is read just
  // before the next write.
  void OpenFailed();
  // Before a write: fetches bytes not yet read. Throws the read's EInOutError, so the write fails
  // and the file stays as it was.
  const std::string& BytesForWrite(const std::string& fileName);
};

// Reads an open data file (a TextFile) to its end as a load does, readLine() taking each line,
// then closes it. What follows a byte 26 at a line start is no text of the window, but it is
// kept; whatever stops the reading at a line (a read that fails, also the one the end test
// makes, or what readLine throws) keeps that line and all after it in unread, and goes on.
template <class File, class ReadLine>
void ReadToTheEnd(File& file, const std::string& fileName, KeptPart& unread, ReadLine&& readLine) {
  bool atCtrlZ = false;
  for (;;) {
    const std::uint64_t start = file.NextLineOffset();
    try {
      if (file.Eof()) {
        atCtrlZ = file.EndsAtCtrlZ();
        if (atCtrlZ) unread.KeepFrom(fileName, start);
        break;
      }
      readLine();
    } catch (...) {
      unread.KeepFrom(fileName, start);
      throw;
    }
  }
  file.Close();
  unread.Loaded(atCtrlZ);
}

// The kept parts of the two files whose content is the user's.
struct KeptParts {
  KeptPart citas;
  KeptPart notas;
};
