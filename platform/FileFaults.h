#pragma once
// Test seam: makes a coming file operation of TextFile / ReadFileBytesFrom fail with an errno.
// Operations counted: open, each read, each write, fsync, rename. skip = how many operations
// succeed before the failing one.
void FailFileOperation(int err, int skip = 0);
void ClearFileFaults();
// Used by the file code: returns the errno to fail with, or 0.
int TakeFileFault();
