// SPDX-License-Identifier: MIT
#pragma once
// Test seam: makes one named system call of TextFile / ReadFileBytesFrom / InPlaceCopy / AtomicFile
// (every file the program writes) fail with an errno, as if the system had refused it, at its nth
// call after the fault is set. Only calls of that operation count, so a step added elsewhere in the
// file code cannot move a fault to another.
//
// The calls each routine makes, in order:
// - Reset, ReadFileBytesFrom: Open, Stat (a directory is refused), Lock; ReadFileBytesFrom then
//   Stat (the size) and Seek. Each read of up to 64 KiB (of ReadBytes: of up to what it asks for)
//   is one Read; a reader reads again to find the end, and the end test of an unread file makes the
//   first Read.
// - Rewrite: Open of the old file (ENOENT: there is none), then Stat and Lock of it;
//   CreateTemporary beside it (failing, the file is written in place; with no old file either,
//   an Open that creates it and its Lock).
// - Write: one Write each time 64 KiB are buffered (none while writing in place).
// - WriteLnsInParts beside the file, in more than one part: the Writes of what is buffered, a Seek
//   for where the lines begin, the parts' Writes of up to a megabyte each (made from several
//   threads at once, so the nth Write is no fixed line), and a Seek past the lines.
// - Close of a write beside the file: the Writes of what is still buffered, Sync, Chmod, Close,
//   Rename. In place: the old content is read (Open, Stat, each Read) and kept aside, first the
//   copy and then its record, each as CreateTemporary, its Writes, Sync, Chmod, Close, Rename
//   (InPlaceCopy);
//   then Allocate, the Writes of the whole new content, Truncate, Sync, Close.
// A Lock that fails with anything but EWOULDBLOCK only loses the protection, as on a file system
// without locks; a Sync failing with EINVAL has nothing to wait for. Calls whose failure the file
// code ignores (the look for a symbolic link, the owner change, the directory's sync) are not
// counted.
// - Every other write (ReplaceFile, AppendToFile, a rescue file): CreateTemporary, its Writes,
//   Sync, Chmod, Close, Rename; AppendToFile reads the old content first (Open, Stat, each Read).
#include <array>

enum class FileOp {
  Open,
  Stat,
  Lock,
  Seek,
  Read,
  CreateTemporary,
  Write,
  Truncate,
  Allocate,
  Sync,
  Chmod,
  Close,
  Rename
};

// Every operation, for the tests that fail each in turn.
inline constexpr std::array kFileOps = {FileOp::Open,  FileOp::Stat,     FileOp::Lock,
                                        FileOp::Seek,  FileOp::Read,     FileOp::CreateTemporary,
                                        FileOp::Write, FileOp::Truncate, FileOp::Allocate,
                                        FileOp::Sync,  FileOp::Chmod,    FileOp::Close,
                                        FileOp::Rename};

// Its name, for test output.
const char* FileOpName(FileOp op);

// The nth coming call of op (1 = the next one) fails with err. A fault of each operation may be
// pending at once; setting one again replaces it.
void FailFileOperation(FileOp op, int err, int nth = 1);
// The process ends at once (exit status kCrashStatus) at the nth coming call of op instead, as a
// run killed there: for tests of what a dead run leaves.
void CrashAtFileOperation(FileOp op, int nth = 1);
inline constexpr int kCrashStatus = 86;
void ClearFileFaults();
// Used by the file code before each counted call: the errno to fail it with, or 0.
int TakeFileFault(FileOp op);
