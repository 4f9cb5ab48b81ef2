// SPDX-License-Identifier: MIT
#include "reminders/ResidentReminderLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cerrno>
#include <cstdlib>

namespace {

// The folder is ours alone: made by us, no link, and no one else may enter it.
bool PrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string RuntimeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    const std::string folder = std::string(runtime) + "/mi-tarvel";
    if (PrivateFolder(folder)) return folder;
  }
  const std::string folder = "/tmp/mi-tarvel-" + std::to_string(::geteuid());
  return PrivateFolder(folder) ? folder : std::string();
}

// The lock file of a folder; "" when the folder or no private place for the lock can be had.
std::string LockPathFor(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return "";
  const std::string place = RuntimeFolder();
  if (place.empty()) return "";
  const std::string key = std::to_string(::geteuid()) + ":" + std::to_string(st.st_dev) + ":" +
                          std::to_string(st.st_ino);
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256).toHex();
  return place + "/" + hash.left(32).toStdString() + ".remind";
}

flock WholeFile(short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

}  // namespace

ResidentReminderLock::ResidentReminderLock(const std::string& folder) {
  const std::string path = LockPathFor(folder);
  if (path.empty()) {
    held_ = true;
    return;
  }
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    held_ = true;
    return;
  }
  // A lock of the open file, not of the process: the window's test of it takes nothing.
  flock lock = WholeFile(F_WRLCK);
  held_ = ::fcntl(fd_, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
}

ResidentReminderLock::~ResidentReminderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool ResidentReminderRuns(const std::string& folder) {
  const std::string path = LockPathFor(folder);
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  flock lock = WholeFile(F_WRLCK);
  const bool runs = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return runs;
}
