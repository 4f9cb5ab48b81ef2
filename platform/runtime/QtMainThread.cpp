// SPDX-License-Identifier: MIT
#include "platform/runtime/QtMainThread.h"

#include <QThread>

// Called for its effect on Qt; the returned pointer is unused.
void ClaimQtMainThread() {
  QThread::currentThread();
}
