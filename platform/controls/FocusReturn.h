// SPDX-License-Identifier: MIT
#pragma once
// Activation and focus go back to the control that had them once a modal box, dialog or window
// has gone: the user types on where they were.
#include <QPointer>
#include <QWidget>

class FocusReturn {
 public:
  // Remembers the control that has the focus now.
  FocusReturn();
  // Gives it back its window's activation and the focus, if it is still on screen.
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> focus_;
};
