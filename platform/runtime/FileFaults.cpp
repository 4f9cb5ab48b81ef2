// SPDX-License-Identifier: MIT
#include "platform/runtime/FileFaults.h"

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace {

// A pending fault of one operation: the errno to fail with and how many calls still pass first.
struct PendingFault {
  int err = 0;
  int pass = 0;
  bool crash = false;
};
// The diary's files may be read on a thread of their own while the window is built: the faults
// are taken under a lock, and a process with none pending does not take it.
std::mutex pendingLock;
std::array<PendingFault, kFileOps.size()> pending;
std::atomic<bool> anyPending = false;

PendingFault& PendingOf(FileOp op) {
  return pending[static_cast<std::size_t>(op)];
}

}  // namespace

const char* FileOpName(FileOp op) {
  switch (op) {
    case FileOp::Open:
      return "open";
    case FileOp::Stat:
      return "stat";
    case FileOp::Lock:
      return "lock";
    case FileOp::Seek:
      return "seek";
    case FileOp::Read:
      return "read";
    case FileOp::CreateTemporary:
      return "create temporary";
    case FileOp::Write:
      return "write";
    case FileOp::Truncate:
      return "truncate";
    case FileOp::Allocate:
      return "allocate";
    case FileOp::Sync:
      return "sync";
    case FileOp::Chmod:
      return "chmod";
    case FileOp::Close:
      return "close";
    case FileOp::Rename:
      return "rename";
  }
  return "?";
}

void FailFileOperation(FileOp op, int err, int nth) {
  const std::lock_guard lock(pendingLock);
  PendingOf(op) = PendingFault{err, nth > 1 ? nth - 1 : 0};
  anyPending = true;
}

void CrashAtFileOperation(FileOp op, int nth) {
  const std::lock_guard lock(pendingLock);
  PendingOf(op) = PendingFault{-1, nth > 1 ? nth - 1 : 0, true};
  anyPending = true;
}

void ClearFileFaults() {
  const std::lock_guard lock(pendingLock);
  pending = {};
  anyPending = false;
}

int TakeFileFault(FileOp op) {
  if (!anyPending) return 0;
  const std::lock_guard lock(pendingLock);
  PendingFault& fault = PendingOf(op);
  if (fault.err == 0) return 0;
  if (fault.pass > 0) {
    --fault.pass;
    return 0;
  }
  if (fault.crash) _exit(kCrashStatus);
  const int err = fault.err;
  fault = PendingFault{};
  return err;
}
