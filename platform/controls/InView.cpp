// SPDX-License-Identifier: MIT
#include "platform/controls/InView.h"

#include <QRect>
#include <QWidget>

// Touching edges don't count: in a window 200 pixels high, y 199 is in view, 200 out.
bool OutOfView(const QWidget& widget) {
  const QWidget* window = widget.window();
  if (window == &widget) return false;
  const QRect area(widget.mapTo(window, QPoint(0, 0)), widget.size());
  return !window->rect().intersects(area);
}
