// SPDX-License-Identifier: MIT
#include "platform/runtime/InPlaceCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileCalls.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/PrivateFolder.h"
#include "platform/runtime/StateFolder.h"
#include "platform/runtime/TextFile.h"

namespace {

constexpr const char* kRecordHeader = "mi-tarvel in-place copy 1";

using file_calls::Fail;
using file_calls::Fd;

std::string HashOf(std::string_view bytes) {
  return QCryptographicHash::hash(
             QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
             QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

void WriteAllAt(int fd, std::string_view bytes) {
  off_t at = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    at += n;
  }
}

// The whole content of a regular file; nullopt-like "" with ok=false when it is missing.
bool ReadWhole(const std::string& path, std::string& bytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!fd) {
    if (errno == ENOENT) return false;
    Fail(errno == ENXIO ? EACCES : errno);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail(errno);
  if (!S_ISREG(st.st_mode)) Fail(EACCES);
  bytes.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

void SyncFolder(const std::string& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.Get());
}

// Writes a file of the folder whole and durable under its final name: a copy or record is
// either complete or absent.
void WriteDurably(const std::string& path, std::string_view bytes) {
  AtomicFile file = AtomicFile::Beside(path);
  file.Write(bytes);
  file.Commit(0600);
}

// The folder of the copies, made private to the user when it is missing.
std::string MadeCopyFolder() {
  const std::string folder = ProgramStateFolder();
  if (folder.empty()) Fail(ENOENT);
  MakePrivateFolders(folder);
  return folder;
}

// The absolute path of the file a write of name replaces, its links followed.
std::string TargetOf(const std::string& name) {
  const std::string behind = FileBehindLinks(name);
  const auto slash = behind.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : behind.substr(0, slash ? slash : 1);
  const std::string base = slash == std::string::npos ? behind : behind.substr(slash + 1);
  char* real = ::realpath(folder.c_str(), nullptr);
  if (!real) Fail(errno);
  std::string target(real);
  std::free(real);
  if (target != "/") target += '/';
  return target + base;
}

// The record and copy of a target, named after its path.
std::pair<std::string, std::string> NamesFor(const std::string& folder, const std::string& target) {
  const std::string key = folder + "/" + HashOf(target).substr(0, 32);
  return {key + ".record", key + ".old"};
}

struct Record {
  std::string target;
  std::uint64_t oldSize = 0;
  std::uint64_t newSize = 0;
  std::string newHash;
};

std::string RecordText(const Record& r) {
  return std::string(kRecordHeader) + "\n" + r.target + "\n" + std::to_string(r.oldSize) + "\n" +
         std::to_string(r.newSize) + "\n" + r.newHash + "\n";
}

bool ParseRecord(const std::string& text, Record& r) {
  std::size_t from = 0;
  std::string fields[5];
  for (std::string& field : fields) {
    const auto end = text.find('\n', from);
    if (end == std::string::npos) return false;
    field = text.substr(from, end - from);
    from = end + 1;
  }
  if (fields[0] != kRecordHeader || from != text.size()) return false;
  try {
    r.target = fields[1];
    r.oldSize = std::stoull(fields[2]);
    r.newSize = std::stoull(fields[3]);
    r.newHash = fields[4];
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Puts bytes into the file in place: over its start, then cut to their size, then synced.
void OverwriteInPlace(const std::string& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!fd) Fail(errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail(errno);
  if (!S_ISREG(st.st_mode)) Fail(EACCES);
  WriteAllAt(fd.Get(), bytes);
  if (::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0) Fail(errno);
  if (::fsync(fd.Get()) != 0) Fail(errno);
}

}  // namespace

InPlaceCopy InPlaceCopy::Keep(const std::string& target, std::string_view oldBytes,
                              std::string_view newBytes) {
  const std::string folder = MadeCopyFolder();
  auto [record, copy] = NamesFor(folder, target);
  // The copy first: a record only ever stands beside a complete copy.
  WriteDurably(copy, oldBytes);
  try {
    WriteDurably(record, RecordText({target, oldBytes.size(), newBytes.size(), HashOf(newBytes)}));
  } catch (...) {
    ::unlink(copy.c_str());
    throw;
  }
  return InPlaceCopy(std::move(record), std::move(copy));
}

InPlaceCopy::InPlaceCopy(InPlaceCopy&& other) noexcept
    : record_(std::exchange(other.record_, {})), copy_(std::exchange(other.copy_, {})) {}

InPlaceCopy::~InPlaceCopy() = default;

void InPlaceCopy::Remove() noexcept {
  if (record_.empty()) return;
  // The record goes first: a copy without its record is only a leftover.
  ::unlink(record_.c_str());
  ::unlink(copy_.c_str());
  const auto slash = record_.rfind('/');
  SyncFolder(record_.substr(0, slash));
  record_.clear();
  copy_.clear();
}

void RestoreInterruptedWrite(const std::string& name) {
  const std::string folder = ProgramStateFolder();
  // No folder of copies that can be reached (XDG_STATE_HOME naming a file, say) holds no copy:
  // nothing to tell at each start. A write that needs one says why it cannot be made.
  if (struct stat st{}; folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return;
  std::string target;
  try {
    target = TargetOf(name);
  } catch (const EInOutError&) {
    return;  // The file's folder is gone: there is nothing to restore into.
  }
  const auto [recordPath, copyPath] = NamesFor(folder, target);
  // A run that died while it made the copy or its record left its temporary file.
  RemoveLeftoverTemporaries(copyPath);
  RemoveLeftoverTemporaries(recordPath);
  std::string recordText;
  if (!ReadWhole(recordPath, recordText)) {
    // A copy without a record was being made when its run died; the file was not touched yet.
    ::unlink(copyPath.c_str());
    return;
  }
  Record record;
  std::string old;
  const bool haveCopy = ReadWhole(copyPath, old);
  if (!ParseRecord(recordText, record) || record.target != target || !haveCopy ||
      old.size() != record.oldSize) {
    // Not a copy this program could have finished: leave it for the user to look at.
    return;
  }
  std::string now;
  const bool present = ReadWhole(target, now);
  const bool completeNewWrite =
      present && now.size() == record.newSize && HashOf(now) == record.newHash;
  // A file removed since is not made again; its copy stays for the user.
  if (!present) return;
  if (!completeNewWrite) OverwriteInPlace(target, old);
  ::unlink(recordPath.c_str());
  ::unlink(copyPath.c_str());
  SyncFolder(folder);
}
