// SPDX-License-Identifier: MIT
#pragma once
// One resident reminder per user and diary folder: it holds a lock named from the folder's
// identity (device and inode) in the user's private runtime folder, so any path to the folder
// counts as the same diary. The window asks whether one runs, without taking the lock, and
// leaves the day's notification to it.
#include <string>

class ResidentReminderLock {
 public:
  // Tries to take the lock of folder for this process.
  explicit ResidentReminderLock(const std::string& folder);
  ~ResidentReminderLock();
  ResidentReminderLock(const ResidentReminderLock&) = delete;
  ResidentReminderLock& operator=(const ResidentReminderLock&) = delete;

  // False when another process holds it. True also where no private runtime folder could be
  // had: a reminder that cannot tell is better than none.
  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// True while a resident reminder holds the lock of folder.
bool ResidentReminderRuns(const std::string& folder);
