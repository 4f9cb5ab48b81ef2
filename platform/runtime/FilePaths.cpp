// SPDX-License-Identifier: MIT
// The file names of TextFile.h (FileExists, FileBehindLinks, RemoveLeftoverTemporaries) and of
// its writes (FilePaths.h).
#include "platform/runtime/FilePaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/FileCalls.h"
#include "platform/runtime/TextFile.h"

using file_calls::Fail;

namespace {

// The temporary file of a write of "name" is ".name.mi-tarvel." and the six letters or digits
// that mkostemp puts in place of its XXXXXX; the mark tells ours from other programs' anywhere
// in a folder. Earlier runs wrote ".name." and the six, which are known beside name only.
constexpr std::size_t kTemporarySuffix = 6;
constexpr std::string_view kTemporaryMark = ".mi-tarvel.";
// A name longer than this has no room for the mark under the system's 255 bytes.
constexpr std::size_t kMarkedNameMax = 255 - 1 - kTemporaryMark.size() - kTemporarySuffix;

bool EndsInSuffix(std::string_view entry, std::size_t prefixSize) {
  if (entry.size() != prefixSize + kTemporarySuffix) return false;
  for (const char c : entry.substr(prefixSize)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsTemporaryName(std::string_view entry, std::string_view prefix) {
  return entry.starts_with(prefix) && EndsInSuffix(entry, prefix.size());
}

// Ours whatever file it was written for: ".", a name, the mark, the six.
bool IsMarkedTemporaryName(std::string_view entry) {
  if (entry.size() < 1 + 1 + kTemporaryMark.size() + kTemporarySuffix || entry.front() != '.')
    return false;
  const std::size_t markAt = entry.size() - kTemporarySuffix - kTemporaryMark.size();
  return entry.substr(markAt, kTemporaryMark.size()) == kTemporaryMark &&
         EndsInSuffix(entry, markAt + kTemporaryMark.size());
}

// The kernel's rule for links in shared folders (fs.protected_symlinks), which a path the program
// resolves itself never meets: in a folder that is sticky and that others may write, a link is
// followed only when its owner is the user or the folder's owner; anyone else could have planted
// it there to make the program write where it points.
bool MayFollow(const struct stat& link, const struct stat& folder) {
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (folder.st_mode & kShared) != kShared || link.st_uid == ::geteuid() ||
         link.st_uid == folder.st_uid;
}

[[noreturn]] void RefuseLink(const std::string& link) {
  throw EInOutError(5, Ansi("«") + ToCp1252(QFile::decodeName(QByteArray::fromStdString(link))) +
                           Ansi("» es un enlace de otro usuario en una carpeta compartida; no se "
                                "sigue"));
}

}  // namespace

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
std::string TemporaryPattern(const std::string& target) {
  const std::string base = BaseNameOf(target);
  return DirectoryOf(target) + "/." + base +
         (base.size() <= kMarkedNameMax ? std::string(kTemporaryMark) : std::string(".")) +
         std::string(kTemporarySuffix, 'X');
}

bool FolderMissing(const std::string& path) {
  struct stat st {};
  return ::stat(DirectoryOf(path).c_str(), &st) != 0 && errno == ENOENT;
}

std::string AbsolutePath(const std::string& path) {
  char* real = ::realpath(DirectoryOf(path).c_str(), nullptr);
  if (!real) Fail(errno);
  std::string folder(real);
  std::free(real);
  return (folder == "/" ? folder : folder + "/") + BaseNameOf(path);
}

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
    struct stat folder {};
    if (::stat(DirectoryOf(path).c_str(), &folder) != 0) Fail(errno);
    if (!MayFollow(st, folder)) RefuseLink(path);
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
    if (!IsTemporaryName(entryName, prefix) && !IsMarkedTemporaryName(entryName)) continue;
    const std::string path = folder + "/" + std::string(entryName);
    file_calls::Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    // A write under way holds its temporary file locked; only a dead run's is free.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    ::unlink(path.c_str());
  }
  ::closedir(dir);
}
