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

#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/FileCalls.h"
#include "platform/runtime/PrivateFolder.h"
#include "platform/runtime/StateFolder.h"

namespace {

using file_calls::Fail;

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

}  // namespace

std::string RescueFolder() {
  const std::string base = ProgramStateFolder();
  return base.empty() ? base : base + "/rescue";
}

std::string RescueFileName(const std::string& folder, const std::string& dataFile, std::time_t when,
                           int copy) {
  std::string place;
  for (const char c : folder) place += c == '/' ? '-' : c;
  while (!place.empty() && place.front() == '-') place.erase(0, 1);
  if (place.empty()) place.assign(1, '-');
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
  AtomicFile file = AtomicFile::Beside(folder + "/rescue");
  file.Write(bytes);
  // Its name only once it is complete; a name already taken (another rescue of the same second)
  // is never replaced.
  const std::string here = CurrentFolder();
  const std::time_t now = std::time(nullptr);
  return file.InstallUnderNewName(
      0600, [&](int copy) { return RescueFileName(here, dataFile, now, copy); }, kCopiesPerSecond);
}
