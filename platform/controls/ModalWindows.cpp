// SPDX-License-Identifier: MIT
#include "platform/controls/ModalWindows.h"

#include <QApplication>
#include <QWidget>

// Compares the widget's top-level window with the active modal one, whose own widgets stay
// unblocked.
bool BlockedByModalWindow(const QWidget& widget) {
  const QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != widget.window();
}
