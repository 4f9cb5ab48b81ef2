// SPDX-License-Identifier: MIT
#include "platform/controls/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Squared distance from a point to the nearest pixel of a rectangle; 0 inside it.
std::int64_t DistanceSquared(const QPoint& p, const QRect& r) {
  const std::int64_t dx = p.x() < r.left()    ? r.left() - p.x()
                          : p.x() > r.right() ? p.x() - r.right()
                                              : 0;
  const std::int64_t dy = p.y() < r.top()      ? r.top() - p.y()
                          : p.y() > r.bottom() ? p.y() - r.bottom()
                                               : 0;
  return dx * dx + dy * dy;
}

// The start of a span of the given length placed inside [from, from + room), as near to want as
// it can be; from itself when it does not fit.
int Inside(int want, int length, int from, int room) {
  if (length >= room) return from;
  return std::clamp(want, from, from + room - length);
}

}  // namespace

QPoint ReachablePosition(const QRect& frame, int titleBarHeight, const QList<QRect>& areas) {
  const QRect titleBar(frame.topLeft(),
                       QSize(frame.width(), std::min(titleBarHeight, frame.height())));
  for (const QRect& area : areas) {
    const QRect onScreen = area.intersected(titleBar);
    if (onScreen.width() >= kTitleBarGrip.width() && onScreen.height() >= kTitleBarGrip.height())
      return frame.topLeft();
  }
  if (areas.isEmpty()) return frame.topLeft();

  const QRect* nearest = &areas.front();
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (const QRect& area : areas) {
    const std::int64_t d = DistanceSquared(frame.topLeft(), area);
    if (d < best) {
      best = d;
      nearest = &area;
    }
  }
  return {Inside(frame.left(), frame.width(), nearest->left(), nearest->width()),
          Inside(frame.top(), frame.height(), nearest->top(), nearest->height())};
}

QPoint PlaceOnFrameDrawn(QPoint asked, QPoint shown, QSize frame, int titleBarHeight,
                         const QList<QRect>& areas) {
  const QPoint place = ReachablePosition(QRect(asked, frame), titleBarHeight, areas);
  return place == asked || shown == asked ? place : shown;
}
