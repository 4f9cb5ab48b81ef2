// SPDX-License-Identifier: MIT
#pragma once
// One sync of a diary at a time, across processes and threads: a lock file beside its state,
// held (flock) for the sync's life.
#include <chrono>
#include <filesystem>

class SyncLock {
 public:
  // Throws SyncError when another sync of this diary holds it for longer than wait, or the lock
  // cannot be made.
  explicit SyncLock(const std::filesystem::path& diaryFolder,
                    std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  ~SyncLock();
  SyncLock(const SyncLock&) = delete;
  SyncLock& operator=(const SyncLock&) = delete;

 private:
  int fd_ = -1;
};
