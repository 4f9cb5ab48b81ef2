// SPDX-License-Identifier: MIT
#include "support/ScratchDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

// The old current directory is saved before anything changes. The variable and the current
// directory belong to the whole process, so two of these objects must be destroyed in the reverse
// order of their making.
ScratchDir::ScratchDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in pattern by now, so both names share the unique part:
  // "tarvel-test-Ab12Cd" and "tarvel-test-Ab12Cd-state".
  path_ = pattern;
  state_ = pattern + "-state";
  if (const char* state = std::getenv("XDG_STATE_HOME")) {
    // The flag tells a variable that was set but empty from one that was not set, so the
    // destructor can restore either.
    hadState_ = true;
    previousState_ = state;
  }
  setenv("XDG_STATE_HOME", state_.c_str(), 1);
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  // Errors go into ec and are passed over, because an exception leaving a destructor would end the
  // test program.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  // Tests may have taken write rights away; give them back so the directory can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator enters a directory when it is incremented, after this line has run, so a folder
    // made unreadable is opened up before its contents are listed.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  // The iterator doesn't visit the starting folder itself, and its entries can't be removed
  // without write rights on it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
  std::filesystem::remove_all(state_, ec);
  if (hadState_)
    setenv("XDG_STATE_HOME", previousState_.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
}

void WriteFileBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + name);
}

std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  // Through the stream's buffer at once: a character iterator takes seconds over megabytes.
  std::ostringstream bytes;
  // An empty file sets the fail bit of bytes, not of in, and the result is simply an empty string.
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void ChangeFileOutside(const std::string& name, const std::string& bytes) {
  static long change = 0;
  const std::string temporary = name + ".outside";
  WriteFileBytes(temporary, bytes);
  // Braced values are evaluated left to right, so both times use the raised count: 978307260 at
  // the first call, 978307320 at the second. They are set before the rename, so the final name
  // never shows the new bytes with the current time.
  const timespec times[2] = {{978307200 + 60 * ++change, 0}, {978307200 + 60 * change, 0}};
  if (::utimensat(AT_FDCWD, temporary.c_str(), times, 0) != 0 ||
      std::rename(temporary.c_str(), name.c_str()) != 0)
    throw std::runtime_error("cannot change " + name);
}

void EditInPlaceKeepingTimes(const std::string& name, const std::string& bytes) {
  struct stat before {};
  if (::stat(name.c_str(), &before) != 0 || before.st_size != static_cast<off_t>(bytes.size()))
    throw std::runtime_error("an edit in place needs a file of the same size: " + name);
  // The status-change time comes from a coarse clock; a tick or two later it surely moves on.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Opened without O_TRUNC, and the size was checked above, so the write covers the old bytes
  // exactly.
  const int fd = ::open(name.c_str(), O_WRONLY);
  const bool written =
      fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
  if (fd >= 0) ::close(fd);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  struct stat after {};
  // The times are put back after the write, which would otherwise move the modification time. The
  // second stat then confirms the same inode and the same modification time to the nanosecond.
  if (!written || ::utimensat(AT_FDCWD, name.c_str(), times, 0) != 0 ||
      ::stat(name.c_str(), &after) != 0 || after.st_ino != before.st_ino ||
      after.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
      after.st_mtim.tv_sec != before.st_mtim.tv_sec)
    throw std::runtime_error("cannot edit " + name + " in place");
}
