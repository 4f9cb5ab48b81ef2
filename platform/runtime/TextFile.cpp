// SPDX-License-Identifier: MIT
#include "platform/runtime/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileCalls.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/InParts.h"
#include "platform/runtime/InPlaceCopy.h"
#include "platform/runtime/TStrings.h"

namespace {

using file_calls::Counted;
using file_calls::Fail;
using file_calls::Fd;

constexpr std::size_t kBufferSize = 64 * 1024;
// A write gathers this much before it goes to the file: a million lines take few system calls.
constexpr std::size_t kWriteBufferSize = 1024 * 1024;
constexpr char kCtrlZ = 26;

// Another process's conflicting lock refuses the open. A file system without flock only loses
// the protection, not the file.
void Lock(int fd, int operation) {
  if (Counted(FileOp::Lock, [&] { return ::flock(fd, operation | LOCK_NB); }) != 0 &&
      errno == EWOULDBLOCK)
    throw SharingViolation();
}

// Only a regular file is a data file. A FIFO, a socket or a device named like one would block
// or never end: it is refused at once, as a file the program may not use.
void RequireRegular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) Fail(EISDIR);
  if (!S_ISREG(st.st_mode)) Fail(EACCES);
}

// An open of a socket, or of a FIFO for writing with no reader, fails with ENXIO: it is no file
// the program may use.
int OpenError(int err) {
  return err == ENXIO ? EACCES : err;
}

// Opens an existing file for reading under a shared lock. The open does not wait for a FIFO's
// writer; on a regular file O_NONBLOCK changes nothing.
Fd OpenForReading(const std::string& name) {
  Fd fd(Counted(FileOp::Open,
                [&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
  if (!fd) Fail(OpenError(errno));
  struct stat st {};
  if (Counted(FileOp::Stat, [&] { return ::fstat(fd.Get(), &st); }) != 0) Fail(errno);
  RequireRegular(st);
  Lock(fd.Get(), LOCK_SH);
  return fd;
}

std::size_t ReadSome(int fd, char* into, std::size_t size) {
  for (;;) {
    const ssize_t n = Counted(FileOp::Read, [&] { return ::read(fd, into, size); });
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) Fail(errno);
  }
}

// Reads the rest of the file into bytes, from its first free position on.
void ReadToEnd(int fd, std::string& bytes) {
  std::size_t have = bytes.size();
  for (;;) {
    bytes.resize(have + kBufferSize);
    const std::size_t n = ReadSome(fd, bytes.data() + have, kBufferSize);
    have += n;
    if (n == 0) break;
  }
  bytes.resize(have);
}

// In pieces of at most chunk bytes: an in-place write goes in small ones, so that what a death
// half-way leaves is repaired at the next start; a new file beside the old one in large ones.
void WriteAll(int fd, std::string_view bytes, std::size_t chunk = kBufferSize) {
  while (!bytes.empty()) {
    const ssize_t n = Counted(
        FileOp::Write, [&] { return ::write(fd, bytes.data(), std::min(bytes.size(), chunk)); });
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The last descriptor of a file that a write replaced. Its close gives the old file's pages
// back, over ten milliseconds for a file of tens of megabytes: that is done on a thread of its
// own, as the new file is already in place and nothing waits for the old one's lock.
// The write has succeeded by then, so nothing here may fail it.
void CloseReplaced(Fd old, off_t size) noexcept {
  constexpr off_t kWorthAThread = 4 << 20;
  if (!old || size < kWorthAThread) return;
  try {
    std::thread([replaced = std::move(old)]() mutable { replaced.Reset(); }).detach();
  } catch (...) {
    // No thread to be had: the descriptor is closed here, with the thread's function.
  }
}

void Sync(int fd) {
  // EINVAL: a file that cannot be synced (a pipe, some special files) has nothing to wait for.
  if (Counted(FileOp::Sync, [fd] { return ::fsync(fd); }) != 0 && errno != EINVAL) Fail(errno);
}

// The directory part of a path, "." for a bare name.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary file of a write of "name" is ".name." and the six letters or digits that
// mkostemp puts in place of its XXXXXX.
constexpr std::size_t kTemporarySuffix = 6;
std::string TemporaryPattern(const std::string& target) {
  return DirectoryOf(target) + "/." + BaseNameOf(target) + "." + std::string(kTemporarySuffix, 'X');
}
bool IsTemporaryName(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + kTemporarySuffix || !entry.starts_with(prefix)) return false;
  for (const char c : entry.substr(prefix.size())) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// A folder that is not there: what the error table calls a missing path.
bool FolderMissing(const std::string& path) {
  struct stat st {};
  return ::stat(DirectoryOf(path).c_str(), &st) != 0 && errno == ENOENT;
}

// Makes a rename durable. The new content is already in place, so a failure here is not one of
// the write.
void SyncDirectory(const std::string& directory) {
  Fd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.Get());
}

// The whole of a file, for the copy an in-place write keeps.
std::string ReadWholeFile(const std::string& path) {
  Fd fd(Counted(FileOp::Open,
                [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
  if (!fd) Fail(OpenError(errno));
  struct stat st {};
  if (Counted(FileOp::Stat, [&] { return ::fstat(fd.Get(), &st); }) != 0) Fail(errno);
  RequireRegular(st);
  std::string bytes;
  ReadToEnd(fd.Get(), bytes);
  return bytes;
}

// The path without links in its folders, which names the in-place copy.
std::string AbsolutePath(const std::string& path) {
  char* real = ::realpath(DirectoryOf(path).c_str(), nullptr);
  if (!real) Fail(errno);
  std::string folder(real);
  std::free(real);
  return (folder == "/" ? folder : folder + "/") + BaseNameOf(path);
}

// Takes the room for size bytes without changing the file, so that no later write of them can
// find the disk full. A file system that cannot reserve space is written all the same: the copy
// still guards the old content.
void Allocate(int fd, off_t size) {
  if (size == 0) return;
  if (Counted(FileOp::Allocate, [&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }) == 0)
    return;
  if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) Fail(errno);
}

// Writes old over the whole file, without the fault seam: the repair of a failed write.
bool WriteBack(int fd, const std::string& old) noexcept {
  std::string_view rest = old;
  off_t at = 0;
  while (!rest.empty()) {
    const ssize_t n = ::pwrite(fd, rest.data(), std::min(rest.size(), kBufferSize), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
  return ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool FileExists(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string FileBehindLinks(const std::string& name) {
  std::string path = name;
  // As many links as the system itself follows before it gives up with ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) Fail(errno);
    link.resize(static_cast<std::size_t>(n));
    if (link.empty()) Fail(ENOENT);
    path = link.front() == '/' ? link : DirectoryOf(path) + "/" + link;
  }
  Fail(ELOOP);
}

void RemoveLeftoverTemporaries(const std::string& name) {
  const std::string folder = DirectoryOf(name);
  std::string prefix(1, '.');
  prefix += BaseNameOf(name);
  prefix += '.';
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (!IsTemporaryName(entryName, prefix)) continue;
    const std::string path = folder + "/" + std::string(entryName);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    ::unlink(path.c_str());
  }
  ::closedir(dir);
}

struct TextFile::Impl {
  enum class Mode { kClosed, kReading, kWriting };

  std::string name;
  Mode mode = Mode::kClosed;
  Fd fd;  // Reading: the file. Writing: where the bytes go, the temporary file or the target.

  // Reading.
  std::vector<char> buffer;
  std::size_t pos = 0;
  std::size_t len = 0;
  std::uint64_t bufferOffset = 0;  // Offset in the file of buffer[0].
  bool physicalEnd = false;
  std::uint64_t lastLineOffset = 0;

  // Reading: the file as it was opened. Writing: the file put in place.
  std::optional<FileStamp> stamp;

  // Writing.
  std::string out;
  std::string targetPath;  // The file replaced (a symbolic link's target, so the link stays).
  std::string tempPath;    // Empty when writing in place.
  Fd target;               // The old file, locked until the new one has taken its place.
  bool hadOldFile = false;
  struct stat oldFile {};

  bool HaveByte() {
    if (pos < len) return true;
    if (physicalEnd) return false;
    bufferOffset += len;
    pos = len = 0;
    len = ReadSome(fd.Get(), buffer.data(), buffer.size());
    if (len == 0) physicalEnd = true;
    return len > 0;
  }

  bool AtEnd() { return !HaveByte() || buffer[pos] == kCtrlZ; }

  void RequireMode(Mode wanted) const {
    if (mode != wanted) Fail(EBADF);
  }

  bool InPlace() const { return tempPath.empty(); }

  // The write is given up: the old file stays as it was and no temporary file is left behind.
  void Abandon() noexcept {
    fd.Reset();
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    tempPath.clear();
    target.Reset();
    out.clear();
    out.shrink_to_fit();
    mode = Mode::kClosed;
  }

  void Flush() {
    WriteAll(fd.Get(), out, InPlace() ? kBufferSize : kWriteBufferSize);
    out.clear();
  }

  void FlushIfFull() {
    // In place nothing is written before the close, so a write given up leaves the old file
    // whole.
    if (InPlace() || out.size() < kWriteBufferSize) return;
    try {
      Flush();
    } catch (...) {
      Abandon();
      throw;
    }
  }

  void TakeStamp() {
    struct stat st {};
    if (::fstat(fd.Get(), &st) == 0)
      stamp = StampOf(st);
    else
      stamp.reset();
  }

  // In place the old file is overwritten only once it is safe to: its content is kept aside
  // (InPlaceCopy) and the room for the new content is taken, so a full disk fails before a byte
  // of it changes. A failure after that puts the old content back at once; a run that dies
  // leaves the copy for the next start.
  void CommitInPlace() {
    const std::string old = ReadWholeFile(targetPath);
    InPlaceCopy copy = InPlaceCopy::Keep(AbsolutePath(targetPath), old, out);
    const auto newSize = static_cast<off_t>(out.size());
    try {
      Allocate(fd.Get(), newSize);
      Flush();
      if (Counted(FileOp::Truncate, [&] { return ::ftruncate(fd.Get(), newSize); }) != 0)
        Fail(errno);
      Sync(fd.Get());
      TakeStamp();
      if (const int err = fd.Close()) Fail(err);
    } catch (...) {
      if (PutBack(old)) copy.Remove();
      throw;
    }
    copy.Remove();
  }

  // After a failed in-place write: the old content back in the file. False when that failed too,
  // and the copy must stay for the next start.
  bool PutBack(const std::string& old) noexcept {
    if (!fd) fd = Fd(::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    return fd && WriteBack(fd.Get(), old);
  }

  void Commit() {
    if (InPlace()) {
      CommitInPlace();
    } else {
      Flush();
      Sync(fd.Get());
      if (hadOldFile) {
        // Best effort: only root may give a file away; the permission bits always follow.
        if (::fchown(fd.Get(), oldFile.st_uid, oldFile.st_gid) != 0) {
        }
      }
      const mode_t mode = hadOldFile ? oldFile.st_mode & 07777 : NewFileMode();
      if (Counted(FileOp::Chmod, [&] { return ::fchmod(fd.Get(), mode); }) != 0) Fail(errno);
      // Renaming keeps inode, size and modification time but sets the status-change time: the
      // stamp of the file in place is taken after it, through a descriptor kept for that.
      TakeStamp();
      Fd written(::dup(fd.Get()));
      if (const int err = fd.Close()) Fail(err);
      if (Counted(FileOp::Rename,
                  [this] { return ::rename(tempPath.c_str(), targetPath.c_str()); }) != 0)
        Fail(errno);
      if (struct stat st{}; written && ::fstat(written.Get(), &st) == 0) stamp = StampOf(st);
      tempPath.clear();
      SyncDirectory(DirectoryOf(targetPath));
      CloseReplaced(std::move(target), oldFile.st_size);
    }
    target.Reset();
    out.clear();
    out.shrink_to_fit();
    mode = Mode::kClosed;
  }
};

TextFile::TextFile(std::string name) : impl_(std::make_unique<Impl>()) {
  impl_->name = std::move(name);
}

TextFile::~TextFile() {
  if (impl_->mode == Impl::Mode::kWriting) impl_->Abandon();
}

void TextFile::Reset() {
  Close();
  Impl& s = *impl_;
  s.fd = OpenForReading(s.name);
  s.TakeStamp();
  s.buffer.resize(kBufferSize);
  s.pos = s.len = 0;
  s.bufferOffset = 0;
  s.physicalEnd = false;
  s.lastLineOffset = 0;
  s.mode = Impl::Mode::kReading;
}

void TextFile::Rewrite() {
  Close();
  Impl& s = *impl_;

  // A symbolic link stays: the file it names is replaced, also one that is not there yet.
  s.targetPath = FileBehindLinks(s.name);
  struct stat existing {};
  if (::stat(s.targetPath.c_str(), &existing) == 0) RequireRegular(existing);

  // The old file must itself be writable: a rename in a writable directory would otherwise
  // replace a file that the user made read-only.
  Fd target(Counted(FileOp::Open, [&] {
    return ::open(s.targetPath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  }));
  if (!target && errno != ENOENT) Fail(OpenError(errno));
  s.hadOldFile = static_cast<bool>(target);
  if (target) {
    if (Counted(FileOp::Stat, [&] { return ::fstat(target.Get(), &s.oldFile); }) != 0) Fail(errno);
    RequireRegular(s.oldFile);
    Lock(target.Get(), LOCK_EX);
  } else if (FolderMissing(s.targetPath)) {
    // A link into a share that is not mounted: the link is left as it is.
    throw PathNotFound();
  }

  std::string pattern = TemporaryPattern(s.targetPath);
  Fd temp(Counted(FileOp::CreateTemporary, [&] { return ::mkostemp(pattern.data(), O_CLOEXEC); }));
  if (temp) {
    s.tempPath = pattern;
    s.fd = std::move(temp);
    s.target = std::move(target);
  } else if (target) {
    // No temporary file beside it (the directory may not be written): the file is written in
    // place, under the lock already taken, once all of the new content is at hand.
    s.tempPath.clear();
    s.fd = std::move(target);
  } else {
    s.tempPath.clear();
    Fd created(Counted(FileOp::Open, [&] {
      return ::open(s.targetPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    }));
    if (!created) Fail(OpenError(errno));
    struct stat st {};
    if (::fstat(created.Get(), &st) != 0) Fail(errno);
    RequireRegular(st);
    Lock(created.Get(), LOCK_EX);
    s.fd = std::move(created);
  }
  s.out.clear();
  s.out.reserve(kWriteBufferSize);
  s.stamp.reset();
  s.mode = Impl::Mode::kWriting;
}

bool TextFile::Eof() {
  impl_->RequireMode(Impl::Mode::kReading);
  return impl_->AtEnd();
}

bool TextFile::EndsAtCtrlZ() {
  impl_->RequireMode(Impl::Mode::kReading);
  return impl_->HaveByte() && impl_->buffer[impl_->pos] == kCtrlZ;
}

std::string TextFile::ReadLn() {
  std::string line;
  ReadLn(line);
  return line;
}

void TextFile::ReadLn(std::string& line) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kReading);
  s.lastLineOffset = NextLineOffset();
  line.clear();
  if (s.AtEnd()) return;
  for (;;) {
    const char* from = s.buffer.data() + s.pos;
    const std::size_t available = s.len - s.pos;
    if (const auto* lf = static_cast<const char*>(std::memchr(from, '\n', available))) {
      const auto n = static_cast<std::size_t>(lf - from);
      line.append(from, n);
      s.pos += n + 1;
      break;
    }
    line.append(from, available);
    s.pos = s.len;
    if (!s.HaveByte()) break;
  }
  // Neither the CR of a CR LF nor a lone CR is part of the line.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (std::memchr(line.data(), '\r', line.size())) std::erase(line, '\r');
}

std::uint64_t TextFile::LastLineOffset() const {
  return impl_->lastLineOffset;
}

void TextFile::SeekLine(std::uint64_t offset) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kReading);
  if (::lseek(s.fd.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) Fail(errno);
  s.bufferOffset = offset;
  s.pos = s.len = 0;
  s.physicalEnd = false;
}

std::size_t TextFile::ReadBytes(char* into, std::size_t size) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kReading);
  if (size == 0) return 0;
  if (s.pos < s.len) {
    const std::size_t n = std::min(size, s.len - s.pos);
    std::memcpy(into, s.buffer.data() + s.pos, n);
    s.pos += n;
    return n;
  }
  if (s.physicalEnd) return 0;
  // Straight into the caller's storage: the buffer stays empty and the offsets count on.
  s.bufferOffset += s.len;
  s.pos = s.len = 0;
  const std::size_t n = ReadSome(s.fd.Get(), into, size);
  s.bufferOffset += n;
  if (n == 0) s.physicalEnd = true;
  return n;
}

std::optional<FileStamp> TextFile::Stamp() const {
  return impl_->stamp;
}

std::uint64_t TextFile::NextLineOffset() const {
  return impl_->bufferOffset + impl_->pos;
}

void TextFile::Write(std::string_view text) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  s.out.append(text);
  s.FlushIfFull();
}

void TextFile::WriteLn(std::string_view line) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  s.out.append(line);
  s.out.append("\r\n", 2);
  s.FlushIfFull();
}

namespace {

// Copies the lines that next gives (one per call, false when none is left), each followed by
// CR LF, into a buffer of their own filled by hand, and hands each full buffer to out(bytes,
// lines), lines being how many lines end in those bytes: a megabyte per system call. A line
// longer than the buffer is handed over as it stands, then its CR LF.
template <class NextLine, class Out>
void BufferLines(NextLine&& next, Out&& out) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  std::size_t used = 0;
  int held = 0;
  std::string_view line;
  while (next(line)) {
    if (used + line.size() + 2 > kWriteBufferSize) {
      out(std::string_view(buffer.get(), used), held);
      used = 0;
      held = 0;
      if (line.size() + 2 > kWriteBufferSize) {
        out(line, 0);
        out(std::string_view("\r\n"), 1);
        continue;
      }
    }
    std::memcpy(buffer.get() + used, line.data(), line.size());
    used += line.size();
    buffer[used++] = '\r';
    buffer[used++] = '\n';
    ++held;
  }
  out(std::string_view(buffer.get(), used), held);
}

// Writes the lines that next gives, as BufferLines makes them, from the file's position on.
template <class NextLine>
void WriteLinesBuffered(int fd, NextLine&& next) {
  BufferLines(next, [fd](std::string_view bytes, int) { WriteAll(fd, bytes, kWriteBufferSize); });
}

// Writes bytes at an offset of the file, which keeps its position.
void WriteAllAt(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t n = Counted(FileOp::Write, [&] {
      return ::pwrite(fd, bytes.data(), std::min(bytes.size(), kWriteBufferSize), at);
    });
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
}

// Writes lines first to last - 1 from offset at on, as BufferLines makes them; after each
// buffer's write, alongside(from, to) on the lines that ended in it.
void WriteLinesAt(int fd, const TStrings& lines, int first, int last, off_t at,
                  const std::function<void(int, int)>& alongside) {
  int next = first;
  int written = first;
  BufferLines(
      [&](std::string_view& line) {
        if (next == last) return false;
        line = lines.Get(next++);
        return true;
      },
      [&](std::string_view bytes, int held) {
        WriteAllAt(fd, bytes, at);
        at += static_cast<off_t>(bytes.size());
        if (held == 0) return;
        if (alongside) alongside(written, written + held);
        written += held;
      });
}

}  // namespace

void TextFile::WriteLnsInParts(const TStrings& lines, std::size_t parts,
                               const std::function<void(int first, int last)>& alongside) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  const auto n = static_cast<std::size_t>(lines.Count());
  parts = std::min(parts, n);
  if (parts <= 1 || s.InPlace() || !lines.ReadableInParts()) {
    WriteLns(lines);
    if (alongside && n > 0) alongside(0, static_cast<int>(n));
    return;
  }
  try {
    s.Flush();
    const off_t start = Counted(FileOp::Seek, [&] { return ::lseek(s.fd.Get(), 0, SEEK_CUR); });
    if (start < 0) Fail(errno);
    const auto firstOf = [&](std::size_t p) { return static_cast<int>(n * p / parts); };
    // Each part finds where its bytes begin from the lengths of the lines before it, which the
    // list's index gives without touching a line: the first part begins at once.
    InParts(parts, [&](std::size_t p) {
      off_t at = start;
      for (int i = 0; i < firstOf(p); ++i) at += static_cast<off_t>(lines.Get(i).size() + 2);
      WriteLinesAt(s.fd.Get(), lines, firstOf(p), firstOf(p + 1), at, alongside);
    });
    // What is written after the lines follows them.
    const auto end =
        static_cast<off_t>(static_cast<std::uint64_t>(start) + lines.ByteCount() + 2 * n);
    if (Counted(FileOp::Seek, [&] { return ::lseek(s.fd.Get(), end, SEEK_SET); }) < 0) Fail(errno);
  } catch (...) {
    s.Abandon();
    throw;
  }
}

void TextFile::WriteLns(const TStrings& lines) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  if (s.InPlace()) {
    // In place everything waits for the close, so it is gathered.
    for (int i = 0; i < lines.Count(); ++i) WriteLn(lines.Get(i));
    return;
  }
  try {
    s.Flush();
    int i = 0;
    WriteLinesBuffered(s.fd.Get(), [&](std::string_view& line) {
      if (i == lines.Count()) return false;
      line = lines.Get(i++);
      return true;
    });
  } catch (...) {
    s.Abandon();
    throw;
  }
}

void TextFile::WriteLns(std::span<const LineRun> runs) {
  Impl& s = *impl_;
  s.RequireMode(Impl::Mode::kWriting);
  std::size_t r = 0;
  int i = runs.empty() ? 0 : runs[0].first;
  const auto toNextRun = [&] {
    ++r;
    i = r < runs.size() ? runs[r].first : 0;
  };
  auto next = [&](std::string_view& line) {
    while (r < runs.size()) {
      const LineRun& run = runs[r];
      if (!run.lines) {
        line = run.line;
        toNextRun();
        return true;
      }
      if (i < run.last) {
        line = run.lines->Get(i++);
        return true;
      }
      toNextRun();
    }
    return false;
  };
  if (s.InPlace()) {
    for (std::string_view line; next(line);) WriteLn(line);
    return;
  }
  try {
    s.Flush();
    WriteLinesBuffered(s.fd.Get(), next);
  } catch (...) {
    s.Abandon();
    throw;
  }
}

void TextFile::Close() {
  Impl& s = *impl_;
  switch (s.mode) {
    case Impl::Mode::kClosed:
      return;
    case Impl::Mode::kReading:
      s.fd.Reset();
      s.buffer.clear();
      s.buffer.shrink_to_fit();
      s.mode = Impl::Mode::kClosed;
      return;
    case Impl::Mode::kWriting:
      try {
        s.Commit();
      } catch (...) {
        s.Abandon();
        throw;
      }
      return;
  }
}

std::string ReadFileBytesFrom(const std::string& name, std::uint64_t offset) {
  Fd fd = OpenForReading(name);
  struct stat st {};
  if (Counted(FileOp::Stat, [&] { return ::fstat(fd.Get(), &st); }) != 0) Fail(errno);
  if (Counted(FileOp::Seek,
              [&] { return ::lseek(fd.Get(), static_cast<off_t>(offset), SEEK_SET); }) < 0)
    Fail(errno);
  std::string bytes;
  if (static_cast<std::uint64_t>(st.st_size) > offset)
    bytes.reserve(static_cast<std::size_t>(st.st_size - static_cast<off_t>(offset)));
  ReadToEnd(fd.Get(), bytes);
  return bytes;
}
