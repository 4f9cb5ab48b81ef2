// SPDX-License-Identifier: MIT
#include "platform/controls/WindowFrame.h"

#include <QRect>
#include <QWidget>

bool Framed(const QWidget& window) {
  return window.frameGeometry() != window.geometry();
}

QMargins FrameMarginsOf(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}
