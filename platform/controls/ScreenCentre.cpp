// SPDX-License-Identifier: MIT
#include "platform/controls/ScreenCentre.h"

#include <QApplication>
#include <QEvent>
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

// Waits for the frame the window manager draws; centres the window again if it is not the size
// that was assumed, then goes.
class RecentreWhenFramed : public QObject {
 public:
  RecentreWhenFramed(QWidget& window, QSize assumed) : QObject(&window), assumed_(assumed) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto& window = static_cast<QWidget&>(*watched);
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        if (!Framed(window)) break;
        window.removeEventFilter(this);
        if (window.frameGeometry().size() != assumed_) Place(window, window.frameGeometry().size());
        deleteLater();
        break;
      case QEvent::Hide:
        window.removeEventFilter(this);
        deleteLater();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QSize assumed_;
};

}  // namespace

void CentreOnScreen(QWidget& window) {
  const QSize outer = window.size().grownBy(ExpectedFrame(window));
  Place(window, outer);
  if (!Framed(window)) new RecentreWhenFramed(window, outer);
}
