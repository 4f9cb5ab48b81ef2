// SPDX-License-Identifier: MIT
#include "platform/runtime/FileStamp.h"

// Widens the identity, size and times of a stat result into fixed-size integers, the same way for
// a name as for a caller's own stat.
FileStamp StampOf(const struct stat& st) {
  return {
      static_cast<std::uint64_t>(st.st_dev),         static_cast<std::uint64_t>(st.st_ino),
      static_cast<std::int64_t>(st.st_size),         static_cast<std::int64_t>(st.st_mtim.tv_sec),
      static_cast<std::int64_t>(st.st_mtim.tv_nsec), static_cast<std::int64_t>(st.st_ctim.tv_sec),
      static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

std::optional<FileStamp> StampOfFile(const std::string& name) {
  struct stat st {};
  // Any stat failure gives nullopt, so a folder without search permission looks like a missing
  // file.
  if (::stat(name.c_str(), &st) != 0) return std::nullopt;
  return StampOf(st);
}
