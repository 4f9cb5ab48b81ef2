// SPDX-License-Identifier: MIT
#include "platform/controls/ScreenCentre.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/controls/WindowFrame.h"

namespace {

// The window's own frame once known; before that the frame of a window already on screen, which
// the same window manager drew.
QMargins ExpectedFrame(const QWidget& window) {
  if (Framed(window)) return FrameMarginsOf(window);
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != &window && other->isVisible() && Framed(*other)) return FrameMarginsOf(*other);
  return {};
}

void Place(QWidget& window, QSize outer) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QPoint corner(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                      area.y() + std::max(0, (area.height() - outer.height()) / 2));
  // move() places the frame's top-left corner: before the window is first shown, and once the
  // window manager has framed it.
  window.move(corner);
}

}  // namespace

void CentreOnScreen(QWidget& window) {
  const QSize outer = window.size().grownBy(ExpectedFrame(window));
  Place(window, outer);
  // Centred again on the frame the window manager drew, if it is not the size that was assumed.
  if (Framed(window)) return;
  WhenFramed(window, [outer](QWidget& framed) {
    if (framed.frameGeometry().size() != outer) Place(framed, framed.frameGeometry().size());
  });
}
