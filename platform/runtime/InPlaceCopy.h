// SPDX-License-Identifier: MIT
#pragma once
// While a data file is written in place (no temporary file could be made beside it), a copy of
// its old content waits in the program's state folder (ProgramStateFolder, StateFolder.h),
// with a record of the new content's size and hash. A run that dies part-way leaves both; the
// next start restores the file from the copy unless the file already is the complete new content.
#include <string>
#include <string_view>

class InPlaceCopy {
 public:
  // Keeps the old content of the file at target (an absolute path without links) and the
  // description of the new one, on disk (synced) before it returns. Throws EInOutError.
  static InPlaceCopy Keep(const std::string& target, std::string_view oldBytes,
                          std::string_view newBytes);
  InPlaceCopy(InPlaceCopy&& other) noexcept;
  InPlaceCopy& operator=(InPlaceCopy&&) = delete;
  InPlaceCopy(const InPlaceCopy&) = delete;
  ~InPlaceCopy();  // Leaves the copy: only Remove, after the new content is synced, drops it.
  // The new content is synced: the copy is no longer needed.
  void Remove() noexcept;

 private:
  InPlaceCopy(std::string record, std::string copy)
      : record_(std::move(record)), copy_(std::move(copy)) {}
  std::string record_;
  std::string copy_;
};

// At start: when a run that died left a copy of the data file name (a bare name or a path,
// followed through symbolic links), the file gets its old content back unless it holds the
// complete new content; then the copy goes. Throws EInOutError when the file cannot be restored;
// the copy then stays for the next start.
void RestoreInterruptedWrite(const std::string& name);
