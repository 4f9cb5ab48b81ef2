// SPDX-License-Identifier: MIT
#include "caldav/SyncLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "caldav/SyncError.h"
#include "caldav/SyncPaths.h"

// Opens the diary's lock file and tries for an exclusive flock every 50 ms until the wait runs
// out. The first try comes before the clock is looked at, so a zero wait means a single try.
SyncLock::SyncLock(const std::filesystem::path& diaryFolder, std::chrono::milliseconds wait) {
  const std::filesystem::path file =
      SyncStateFolder() / ("sync-" + DiaryKey(diaryFolder) + ".lock");
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  // A child process would share the open file and with it the flock; O_CLOEXEC closes it when
  // another program is started.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw SyncError("no se puede abrir " + file.string() + ": " + std::strerror(errno));
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    ::close(fd_);
    // The descriptor had to be closed by hand, since the destructor does not run when the
    // constructor throws.
    if (wait.count() > 0)
      throw SyncError("otra sincronización de este diario sigue en marcha después de " +
                      std::to_string(wait.count() / 1000) +
                      " s; vuelva a sincronizar cuando acabe");
    throw SyncError("otra sincronización de este diario está en marcha");
  }
}

// Closing the descriptor releases the lock; the file itself stays for the next sync.
SyncLock::~SyncLock() {
  ::close(fd_);
}
