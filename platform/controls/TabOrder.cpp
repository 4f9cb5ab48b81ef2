// SPDX-License-Identifier: MIT
#include "platform/controls/TabOrder.h"

#include <QWidget>

#include "platform/controls/TControl.h"

void SetTabOrder(std::initializer_list<TControl*> controls) {
  TControl* previous = nullptr;
  for (TControl* control : controls) {
    // Links neighbours: A, B, C gives A to B, then B to C. The first control has no predecessor.
    if (previous) QWidget::setTabOrder(previous->Widget(), control->Widget());
    previous = control;
  }
}
