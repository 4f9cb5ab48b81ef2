#include "platform/runtime/FileFaults.h"

namespace {
// One pending fault: the errno to fail with and how many operations still pass before it.
struct PendingFault {
  int err = 0;
  int skip = 0;
};
PendingFault pending;
}  // namespace

void FailFileOperation(int err, int skip) {
  pending = PendingFault{err, skip < 0 ? 0 : skip};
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
  const int err = pending.err;
  pending = PendingFault{};
  return err;
}
