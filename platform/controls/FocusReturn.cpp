// SPDX-License-Identifier: MIT
#include "platform/controls/FocusReturn.h"

#include <QApplication>

FocusReturn::FocusReturn() : focus_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
  // The QPointer is null if the control was destroyed meanwhile; a hidden control is skipped too.
  if (focus_ && focus_->isVisible()) {
    focus_->activateWindow();
    focus_->setFocus();
  }
}
