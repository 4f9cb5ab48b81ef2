// SPDX-License-Identifier: MIT
// A text file's atomic write: the new content, written into the AtomicFile that
// TextFile::Rewrite made beside the old file, takes the old file's owner and permission bits and
// is renamed over it; until then the old file stays whole.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/FilePaths.h"
#include "platform/runtime/TextFileImpl.h"
#include "platform/runtime/engine/Engine.h"

using file_calls::Fd;

namespace {

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The last descriptor of a file that a write replaced: its close gives the old file's pages
// back, which the engine may do beside the caller, as the new file is already in place and
// nothing waits for the old one's lock. The write has succeeded by then, so nothing here may fail
// it.
void CloseReplaced(Fd old, off_t size) noexcept {
  if (!old) return;
  try {
    auto replaced = std::make_shared<Fd>(std::move(old));
    CurrentEngine().DisposeBeside([replaced] { replaced->Reset(); },
                                  static_cast<std::size_t>(size));
  } catch (...) {
    // No room for the work: the descriptor is closed here.
  }
}

}  // namespace

void TextFile::Impl::CommitReplacing() {
  Flush();
  if (hadOldFile) {
    // Best effort: only root may give a file away; the permission bits always follow.
    if (::fchown(beside->Descriptor(), oldFile.st_uid, oldFile.st_gid) != 0) {
    }
  }
  beside->Seal(hadOldFile ? oldFile.st_mode & 07777 : NewFileMode());
  // Renaming keeps inode, size and modification time but sets the status-change time: the
  // stamp of the file in place is taken after it, through a descriptor kept for that.
  TakeStamp();
  Fd written(::dup(beside->Descriptor()));
  beside->Install();
  beside.reset();
  if (struct stat st{}; written && ::fstat(written.Get(), &st) == 0) stamp = StampOf(st);
  CloseReplaced(std::move(target), oldFile.st_size);
}
