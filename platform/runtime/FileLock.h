// SPDX-License-Identifier: MIT
#pragma once
// The lock of an open text file (flock): while it is open for reading another instance may read
// it but not write it; while it is written, neither. And the opens that take it.
#include <sys/file.h>
#include <sys/stat.h>

#include <string>

#include "platform/runtime/FileCalls.h"

// Another process's conflicting lock refuses the open (SharingViolation). A file system without
// flock only loses the protection, not the file.
void Lock(int fd, int operation);
// Only a regular file is a data file. A FIFO, a socket or a device named like one would block
// or never end: it is refused at once, as a file the program may not use.
void RequireRegular(const struct stat& st);
// An open of a socket, or of a FIFO for writing with no reader, fails with ENXIO: it is no file
// the program may use.
int OpenError(int err);
// Opens an existing file for reading under a shared lock. The open does not wait for a FIFO's
// writer; on a regular file O_NONBLOCK changes nothing.
file_calls::Fd OpenForReading(const std::string& name);
// The whole of a file, for the copy an in-place write keeps.
std::string ReadWholeFile(const std::string& path);
