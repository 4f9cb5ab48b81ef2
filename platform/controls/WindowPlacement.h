// SPDX-License-Identifier: MIT
#pragma once
// Where a window may stand so that the user can reach it: a grip of its title bar (32 x 8
// pixels) on the available area of some screen (the desktop's panels left out).
#include <QList>
#include <QPoint>
#include <QRect>

// The smallest piece of the title bar, on one screen, by which the user can still drag a window.
inline constexpr QSize kTitleBarGrip{32, 8};

// The top-left corner for a window whose outer frame would be frame and whose title bar is the
// top titleBarHeight pixels of it. A frame with at least a grip of its title bar inside one of
// the areas keeps its place exactly, however much of it is off the screens; any other moves onto
// the area nearest to its top-left corner, wholly inside it (its top-left corner inside when the
// window is larger than the area). No areas: the place stays.
QPoint ReachablePosition(const QRect& frame, int titleBarHeight, const QList<QRect>& areas);

// Where a window goes once the window manager has drawn its frame (of the given size, its title
// bar the top titleBarHeight pixels): the place asked for when a grip of that title bar is on one
// of the areas there, also where a check on an assumed frame had moved it (shown); else where
// that check put it or, when it kept the place, wholly onto the nearest area.
QPoint PlaceOnFrameDrawn(QPoint asked, QPoint shown, QSize frame, int titleBarHeight,
                         const QList<QRect>& areas);
