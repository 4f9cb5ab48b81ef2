// SPDX-License-Identifier: MIT
// The write in place, where no temporary file can be made beside the old one: the old file is
// overwritten only once it is safe to. Its content is kept aside (InPlaceCopy) and the room for
// the new content is taken, so a full disk fails before a byte of it changes. A failure after
// that puts the old content back at once; a run that dies leaves the copy for the next start.
#include <fcntl.h>
#include <unistd.h>

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/FileLock.h"
#include "platform/runtime/FilePaths.h"
#include "platform/runtime/InPlaceCopy.h"
#include "platform/runtime/TextFileImpl.h"

using file_calls::Counted;
using file_calls::Fail;
using file_calls::Fd;

void TextFile::Impl::CommitInPlace() {
  const std::string old = ReadWholeFile(targetPath);
  InPlaceCopy copy = InPlaceCopy::Keep(AbsolutePath(targetPath), old, out);
  const auto newSize = static_cast<off_t>(out.size());
  try {
    Allocate(fd.Get(), newSize);
    Flush();
    if (Counted(FileOp::Truncate, [&] { return ::ftruncate(fd.Get(), newSize); }) != 0) Fail(errno);
    Sync(fd.Get());
    TakeStamp();
    if (const int err = fd.Close()) Fail(err);
  } catch (...) {
    if (PutBack(old)) copy.Remove();
    throw;
  }
  copy.Remove();
}

bool TextFile::Impl::PutBack(const std::string& old) noexcept {
  if (!fd) fd = Fd(::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  return fd && WriteBack(fd.Get(), old);
}
