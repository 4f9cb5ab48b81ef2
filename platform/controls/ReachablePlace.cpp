// SPDX-License-Identifier: MIT
#include "platform/controls/ReachablePlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include "platform/controls/WindowFrame.h"
#include "platform/controls/WindowPlacement.h"

namespace {

QList<QRect> AvailableAreas() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
  return areas;
}

// Waits for the frame the window manager draws, checks the place asked for on it once, then goes.
// move() places the frame's top-left corner.
class RecheckWhenFramed : public QObject {
 public:
  RecheckWhenFramed(QWidget& window, QPoint asked)
      : QObject(&window), asked_(asked), shown_(window.pos()) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto& window = static_cast<QWidget&>(*watched);
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        if (!Framed(window)) break;
        Done(window);
        Recheck(window);
        break;
      case QEvent::Hide:
        Done(window);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Done(QWidget& window) {
    window.removeEventFilter(this);
    deleteLater();
  }

  // A window the window manager placed elsewhere itself stays where it put it.
  void Recheck(QWidget& window) const {
    const int titleBar = FrameMarginsOf(window).top();
    if (titleBar <= 0) return;  // a frame without a top: the assumed title bar stands
    const QRect frame = window.frameGeometry();
    if (frame.topLeft() != shown_) return;
    const QPoint place =
        PlaceOnFrameDrawn(asked_, shown_, frame.size(), titleBar, AvailableAreas());
    if (place != shown_) window.move(place);
  }

  QPoint asked_;  // where the window was asked to stand
  QPoint shown_;  // where it was shown: there, or where the assumed frame moved it
};

}  // namespace

void KeepReachable(QWidget& window, const AssumedFrame& assumed) {
  const QPoint asked = window.pos();
  const QList<QRect> areas = AvailableAreas();
  const QSize outer(window.width(), window.height() + assumed.height);
  if (ReachablePosition(QRect(window.pos(), outer), assumed.titleBarHeight, areas) !=
      window.pos()) {
    // Moved, it keeps clear of the screen's edges by the side borders a frame may have.
    const QRect framed(window.pos(), outer + QSize(2 * assumed.sideBorder, 0));
    window.move(ReachablePosition(framed, assumed.titleBarHeight, areas));
  }
  if (!Framed(window)) new RecheckWhenFramed(window, asked);
}
