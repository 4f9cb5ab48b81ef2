// SPDX-License-Identifier: MIT
#pragma once
// What tells one state of a file from another without reading it: the file it is (device and
// inode), its size, its modification time and its status-change time. Another program that
// changes the file, or replaces it by a new one, changes its stamp: also one that puts the
// modification time back (touch -r, some sync tools), since no user tool can set the
// status-change time.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& st);
// The stamp of the file a name leads to (through symbolic links); nullopt when there is none.
std::optional<FileStamp> StampOfFile(const std::string& name);
