#include "platform/runtime/FileFaults.h"

#include <unistd.h>

namespace {
// One pending fault: the errno to fail with and how many operations still pass before it.
struct PendingFault {
  int err = 0;
  int skip = 0;
  bool crash = false;
};
PendingFault pending;
}  // namespace

void FailFileOperation(int err, int skip) {
  pending = PendingFault{err, skip < 0 ? 0 : skip};
}

void CrashAtFileOperation(int skip) {
  pending = PendingFault{-1, skip < 0 ? 0 : skip, true};
}

void ClearFileFaults() {
  pending = PendingFault{};
}

int TakeFileFault() {
  if (pending.err == 0) return 0;
  if (pending.skip > 0) {
    --pending.skip;
    return 0;
  }
  if (pending.crash) _exit(kCrashStatus);
  const int err = pending.err;
  pending = PendingFault{};
  return err;
}
