// SPDX-License-Identifier: MIT
#include "caldav/SyncLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "caldav/SyncError.h"
#include "caldav/SyncPaths.h"

SyncLock::SyncLock(const std::filesystem::path& diaryFolder) {
  const std::filesystem::path file =
      SyncStateFolder() / ("sync-" + DiaryKey(diaryFolder) + ".lock");
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw SyncError("no se puede abrir " + file.string() + ": " + std::strerror(errno));
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    throw SyncError("otra sincronización de este diario está en marcha");
  }
}

SyncLock::~SyncLock() {
  ::close(fd_);
}
