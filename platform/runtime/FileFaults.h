#pragma once
// Test seam: makes a coming file operation of TextFile / ReadFileBytesFrom fail with an errno.
// Operations counted: open, each read, each write, fsync, rename. skip = how many operations
// succeed before the failing one. Reset, Rewrite and ReadFileBytesFrom make one open each; a
// read or a write is one system call on a buffer of 64 KiB (a reader reads again to find the end);
// closing a write makes the writes of what is buffered, then fsync, then rename (no rename when
// the file is written in place).
void FailFileOperation(int err, int skip = 0);
void ClearFileFaults();
// Used by the file code: returns the errno to fail with, or 0.
int TakeFileFault();
