#pragma once
// Test seam: makes a coming file operation of TextFile / ReadFileBytesFrom fail with an errno.
// Operations counted: open, each read, each write, fsync, rename. skip = how many operations
// succeed before the failing one. Reset, Rewrite and ReadFileBytesFrom make one open each; a
// read or a write is one system call on a buffer of 64 KiB (a reader reads again to find the end);
// closing a write makes the writes of what is buffered, then fsync, then rename (no rename when
// the file is written in place).
// An in-place write counts: open, the open and the reads of the old content, the in-place copy's
// writes (for the copy and then its record: make, each write, fsync, rename), the allocation, each
// write, the truncation, fsync.
void FailFileOperation(int err, int skip = 0);
// The process ends at once (exit status kCrashStatus) at that operation instead, as a run that is
// killed there: for tests that look at what a dead run leaves.
void CrashAtFileOperation(int skip);
inline constexpr int kCrashStatus = 86;
void ClearFileFaults();
// Used by the file code: returns the errno to fail with, or 0.
int TakeFileFault();
