// SPDX-License-Identifier: MIT
#include "platform/runtime/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/runtime/FileBytes.h"
#include "platform/runtime/FilePaths.h"
#include "platform/runtime/TextFile.h"

using file_calls::Counted;
using file_calls::Fail;
using file_calls::Fd;

AtomicFile::AtomicFile(std::string target, std::string temporary, file_calls::Fd fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(std::move(fd)) {}

// The source's name is emptied explicitly, since a moved-from string may keep its text and the
// source's destructor would then unlink the file this object now owns.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::move(other.fd_)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    // The file held so far was never installed, so its temporary goes before the members are
    // overwritten.
    Abandon();
    target_ = std::move(other.target_);
    temporary_ = std::exchange(other.temporary_, {});
    fd_ = std::move(other.fd_);
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  Abandon();
}

void AtomicFile::Abandon() noexcept {
  fd_.Reset();
  // An empty name means there is nothing to remove: the file was installed or moved to another
  // object.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

std::optional<AtomicFile> AtomicFile::TryBeside(const std::string& target, int& err) {
  RemoveLeftoverTemporaries(target);
  // mkostemp writes the name it chose into this string, which from then on is the temporary file's
  // path.
  std::string pattern = TemporaryPattern(target);
  file_calls::Fd fd(
      Counted(FileOp::CreateTemporary, [&] { return ::mkostemp(pattern.data(), O_CLOEXEC); }));
  if (!fd) {
    err = errno;
    return std::nullopt;
  }
  // Held for the file's life: the lock tells the next run's clean-up that this one is alive. A
  // file system without locks only loses that.
  ::flock(fd.Get(), LOCK_EX | LOCK_NB);
  return AtomicFile(target, std::move(pattern), std::move(fd));
}

AtomicFile AtomicFile::Beside(const std::string& target) {
  int err = 0;
  std::optional<AtomicFile> file = TryBeside(target, err);
  if (!file) Fail(err);
  return std::move(*file);
}

void AtomicFile::Write(std::string_view bytes) {
  WriteAll(fd_.Get(), bytes, 1 << 20);
}

void AtomicFile::Seal(mode_t bits) {
  Sync(fd_.Get());
  if (Counted(FileOp::Chmod, [&] { return ::fchmod(fd_.Get(), bits); }) != 0) Fail(errno);
}

void AtomicFile::Install() {
  // Closing comes before the rename, so an error reported only at close stops the install while
  // the old file still has its name.
  if (const int err = fd_.Close()) Fail(err);
  if (Counted(FileOp::Rename, [this] { return ::rename(temporary_.c_str(), target_.c_str()); }) !=
      0)
    Fail(errno);
  // After the rename the temporary name is gone; clearing it leaves the destructor nothing to
  // unlink.
  temporary_.clear();
  SyncDirectory(DirectoryOf(target_));
}

void AtomicFile::Commit(mode_t bits) {
  Seal(bits);
  Install();
}

std::string AtomicFile::InstallUnderNewName(mode_t bits,
                                            const std::function<std::string(int)>& name,
                                            int tries) {
  Seal(bits);
  if (const int err = fd_.Close()) Fail(err);
  const std::string folder = DirectoryOf(target_);
  for (int n = 1; n <= tries; ++n) {
    const std::string path = folder + "/" + name(n);
    if (Counted(FileOp::Rename, [&] {
          // The kernel checks for the name and takes it in one step, so a file that another
          // process makes meanwhile is not overwritten.
          return ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path.c_str(),
                             RENAME_NOREPLACE);
        }) == 0) {
      temporary_.clear();
      SyncDirectory(folder);
      return path;
    }
    // With name(1) and name(2) taken, the third round tries name(3).
    if (errno == EEXIST) continue;
    // A file system without that kind of rename: a second link, which never replaces either.
    if (errno != EINVAL && errno != ENOSYS) Fail(errno);
    if (::link(temporary_.c_str(), path.c_str()) == 0) {
      ::unlink(temporary_.c_str());
      temporary_.clear();
      SyncDirectory(folder);
      return path;
    }
    // A name that is taken goes on to the next n here too; any other error ends the search.
    if (errno != EEXIST) Fail(errno);
  }
  // Reached when every try met a taken name, or when tries is below 1. The temporary file then
  // goes with the object.
  Fail(EEXIST);
}

void ReplaceFile(const std::string& path, std::string_view bytes, mode_t bits) {
  // Links are resolved first because rename would replace the link itself, not the file it names.
  AtomicFile file = AtomicFile::Beside(FileBehindLinks(path));
  file.Write(bytes);
  file.Commit(bits);
}

// Nothing is written into the old file: its content is read, extended in memory and installed as a
// new file, so "ab" with "cd" added is replaced by "abcd". Each call therefore costs a copy of the
// whole file.
void AppendToFile(const std::string& path, std::string_view bytes, mode_t bits) {
  const std::string target = FileBehindLinks(path);
  std::string content;
  file_calls::Fd old(Counted(FileOp::Open, [&] {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the S_ISREG
    // test then refuses it.
    return ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }));
  if (old) {
    struct stat st {};
    if (Counted(FileOp::Stat, [&] { return ::fstat(old.Get(), &st); }) != 0) Fail(errno);
    if (!S_ISREG(st.st_mode)) Fail(EACCES);
    ReadToEnd(old.Get(), content);
  } else if (errno != ENOENT) {
    // Opening a socket gives ENXIO, reported as EACCES like the other files that are not regular.
    Fail(errno == ENXIO ? EACCES : errno);
  }
  // For a missing file content is still empty here, so the new file holds just bytes.
  content.append(bytes);
  AtomicFile file = AtomicFile::Beside(target);
  file.Write(content);
  file.Commit(bits);
}
