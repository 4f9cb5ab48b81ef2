// SPDX-License-Identifier: MIT
#include "platform/controls/ReachablePlace.h"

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

// Once the window manager has framed the window, the place asked for is checked on the frame it
// drew: asked, where the window was asked to stand; shown, where it was shown (there, or where
// the assumed frame moved it). A window the window manager placed elsewhere itself stays where it
// put it. move() places the frame's top-left corner.
void RecheckOnFrameDrawn(QWidget& window, QPoint asked, QPoint shown) {
  const int titleBar = FrameMarginsOf(window).top();
  if (titleBar <= 0) return;  // a frame without a top: the assumed title bar stands
  const QRect frame = window.frameGeometry();
  if (frame.topLeft() != shown) return;
  const QPoint place = PlaceOnFrameDrawn(asked, shown, frame.size(), titleBar, AvailableAreas());
  if (place != shown) window.move(place);
}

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
  if (Framed(window)) return;
  const QPoint shown = window.pos();
  WhenFramed(window,
             [asked, shown](QWidget& framed) { RecheckOnFrameDrawn(framed, asked, shown); });
}
