// SPDX-License-Identifier: MIT
#include "platform/runtime/FileFaults.h"

#include <unistd.h>

#include <cstddef>

namespace {

// A pending fault of one operation: the errno to fail with and how many calls still pass first.
struct PendingFault {
  int err = 0;
  int pass = 0;
  bool crash = false;
};
std::array<PendingFault, kFileOps.size()> pending;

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
  PendingOf(op) = PendingFault{err, nth > 1 ? nth - 1 : 0};
}

void CrashAtFileOperation(FileOp op, int nth) {
  PendingOf(op) = PendingFault{-1, nth > 1 ? nth - 1 : 0, true};
}

void ClearFileFaults() {
  pending = {};
}

int TakeFileFault(FileOp op) {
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
