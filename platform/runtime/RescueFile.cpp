// SPDX-License-Identifier: MIT
#include "platform/runtime/RescueFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/runtime/FileCalls.h"
#include "platform/runtime/InPlaceCopy.h"
#include "platform/runtime/PrivateFolder.h"

namespace {

using file_calls::Counted;
using file_calls::Fail;
using file_calls::Fd;

// The folder's part of a name stays well inside a file name's 255 bytes; a long path keeps its
// end, which tells the diary apart.
constexpr std::size_t kFolderPartMax = 160;
constexpr int kCopiesPerSecond = 1000;

std::string MadeRescueFolder() {
  const std::string folder = RescueFolder();
  if (folder.empty()) Fail(ENOENT);
  MakePrivateFolders(folder);
  return folder;
}

std::string CurrentFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  // A folder that was removed while the diary ran still names its rescue files.
  return cwd ? std::string(cwd.get()) : std::string("diario");
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = Counted(FileOp::Write, [&] {
      return ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20));
    });
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Gives the temporary file the name path, which must not exist yet; false when it does.
bool PutUnderNewName(const std::string& temporary, const std::string& path) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno == EEXIST) return false;
  // A file system without that kind of rename: a second link, which never replaces either.
  if (errno != EINVAL && errno != ENOSYS) Fail(errno);
  if (::link(temporary.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST) return false;
    Fail(errno);
  }
  ::unlink(temporary.c_str());
  return true;
}

}  // namespace

std::string RescueFolder() {
  const std::string base = InPlaceCopyFolder();
  return base.empty() ? base : base + "/rescue";
}

std::string RescueFileName(const std::string& folder, const std::string& dataFile, std::time_t when,
                           int copy) {
  std::string place;
  for (const char c : folder) place += c == '/' ? '-' : c;
  while (!place.empty() && place.front() == '-') place.erase(0, 1);
  if (place.empty()) place = "-";
  if (place.size() > kFolderPartMax) place.erase(0, place.size() - kFolderPartMax);
  std::tm local{};
  char time[32] = "0000-00-00_00-00-00";
  if (::localtime_r(&when, &local)) std::strftime(time, sizeof time, "%Y-%m-%d_%H-%M-%S", &local);
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a C string put before a
  // temporary std::string.
  std::string name = place;
  name.append("_").append(time);
  if (copy > 1) name.append("-").append(std::to_string(copy));
  return name.append("_").append(dataFile);
}

std::string WriteRescueFile(const std::string& dataFile, std::string_view bytes) {
  const std::string folder = MadeRescueFolder();
  std::string temporary = folder + "/.rescue.XXXXXX";
  Fd fd(Counted(FileOp::CreateTemporary, [&] { return ::mkostemp(temporary.data(), O_CLOEXEC); }));
  if (!fd) Fail(errno);
  try {
    if (::fchmod(fd.Get(), 0600) != 0) Fail(errno);
    WriteAll(fd.Get(), bytes);
    if (Counted(FileOp::Sync, [&] { return ::fsync(fd.Get()); }) != 0 && errno != EINVAL)
      Fail(errno);
    if (const int err = fd.Close()) Fail(err);
    // Its name only once it is complete; a name already taken (another rescue of the same
    // second) is never replaced.
    const std::string here = CurrentFolder();
    const std::time_t now = std::time(nullptr);
    for (int copy = 1; copy <= kCopiesPerSecond; ++copy) {
      const std::string path = folder + "/" + RescueFileName(here, dataFile, now, copy);
      if (PutUnderNewName(temporary, path)) {
        if (Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
          ::fsync(dir.Get());
        return path;
      }
    }
    Fail(EEXIST);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}
