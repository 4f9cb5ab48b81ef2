// SPDX-License-Identifier: MIT
#pragma once
// Text files as the program's data files use them: opened by name, read line by line by the
// text-file rules (LineReader.h: LF or CR LF ends a line, a lone CR is dropped, a byte 26 at the
// start of a line ends the file),
// written with CR LF after each line. A write replaces the file atomically when it is closed;
// where no temporary file can be made beside it, it is written in place, its old content kept
// aside until the new one is synced (InPlaceCopy). Only regular files are opened, and no open
// waits.
// While a file is open for reading another instance may read it but not write it (flock).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/runtime/FileStamp.h"

class TStrings;

// True when something other than a folder stands under the name: a FIFO or a device named like a
// data file is found, and refused when it is opened.
bool FileExists(const std::string& name);

// The path a write of name replaces: name itself, or the file its symbolic links lead to, also
// when that file does not exist yet. Throws EInOutError (a link that cannot be read, a loop).
std::string FileBehindLinks(const std::string& name);

// Removes the temporary files that writes left in name's folder when their run was killed: ours
// for any file there (".file.mi-tarvel." and six letters or digits) and those of earlier runs
// beside name (".name." and the six); only regular files of this user that no live write holds
// locked.
void RemoveLeftoverTemporaries(const std::string& name);

class TextFile {
 public:
  explicit TextFile(std::string name);
  ~TextFile();  // Closes; a write not yet closed is abandoned and the old file stays whole.
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Open for reading / for writing. Throw EInOutError.
  void Reset();
  void Rewrite();

  // Reading: true when no byte is left or the next byte is 26.
  bool Eof();
  // Reading: true when the file ends at a byte 26 and not at its physical end: bytes from
  // NextLineOffset on are still there.
  bool EndsAtCtrlZ();
  // Reading: the next line without its line end; "" at the end. Throws EInOutError.
  std::string ReadLn();
  // The same into a line whose storage is reused, for files of many lines.
  void ReadLn(std::string& line);
  // The same as a view into the reader's buffer, valid until the next read of this file: a
  // reader of many lines that keeps none of them copies none.
  void ReadLnView(std::string_view& line);
  // Reading: the byte offset in the file where the line last returned by ReadLn began.
  std::uint64_t LastLineOffset() const;
  // Reading: the byte offset where the next line begins (what a failing ReadLn was reading).
  std::uint64_t NextLineOffset() const;
  // Reading: the next bytes as they stand (no line rules apply, a byte 26 is one of them), at most
  // size of them; 0 at the physical end. For a reader that splits a large file into lines itself.
  // Throws EInOutError.
  std::size_t ReadBytes(char* into, std::size_t size);
  // Reading: goes on from a byte offset, one that NextLineOffset gave, so ReadLn reads that line
  // again. Throws EInOutError.
  void SeekLine(std::uint64_t offset);

  // Writing. Throw EInOutError.
  void Write(std::string_view text);
  void WriteLn(std::string_view line);
  // Every line of the list, each as WriteLn writes it.
  void WriteLns(const TStrings& lines);
  // The same, in up to `parts` parts side by side, each written at its own place in the file: the
  // lines of a large list are copied for the write while the system takes the bytes before them.
  // alongside(first, last), when given, is called on a part's thread after each stretch of its
  // lines went out, while they are still in the cache; parts call it at the same time, so it may
  // touch only what belongs to those lines. Once the call returns, every line was handed to it
  // exactly once (an empty list: never). A write in place, a list with shared rests or one part
  // write as WriteLns does, and call alongside(0, Count()) after it. A failure abandons the write
  // as WriteLns does: the old file stays.
  void WriteLnsInParts(const TStrings& lines, std::size_t parts,
                       const std::function<void(int first, int last)>& alongside);
  // WriteLnsInParts with as many parts as the engine finds a list of this size worth.
  void WriteLns(const TStrings& lines, const std::function<void(int first, int last)>& alongside);
  // A piece of a write: lines first to last - 1 of a list or, without a list, one line.
  struct LineRun {
    const TStrings* lines = nullptr;
    int first = 0;
    int last = 0;
    std::string_view line;
  };
  // The lines of the runs in order, each as WriteLn writes it: a list's lines with other lines
  // among them, written as fast as the whole list.
  void WriteLns(std::span<const LineRun> runs);

  // Ends a read, or commits a write (flush, fsync, permissions of the old file, rename over it).
  // Throws EInOutError; a failed commit leaves the old file whole.
  void Close();

  // The stamp of the file opened for reading, taken at its open (before a byte was read), or of
  // the file a write put in place, taken once its content was synced.
  std::optional<FileStamp> Stamp() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The raw bytes of a file from an offset to its physical end (a byte 26 does not stop it).
// Throws EInOutError. Like a reader it holds a shared lock while it reads, so it fails with
// "I/O error 32" while a write of that file is open, in this process too.
std::string ReadFileBytesFrom(const std::string& name, std::uint64_t offset);
