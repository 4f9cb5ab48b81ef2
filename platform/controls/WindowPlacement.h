// SPDX-License-Identifier: MIT
#pragma once
// Where a window may stand so that the user can reach it: its whole title bar on the available
// area of some screen (the desktop's panels left out).
#include <QList>
#include <QPoint>
#include <QRect>

// The top-left corner for a window whose outer frame would be frame and whose title bar is the
// top titleBarHeight pixels of it. A frame whose title bar lies wholly inside one of the areas
// keeps its place exactly; any other moves onto the area nearest to its top-left corner, wholly
// inside it (its top-left corner inside when the window is larger than the area). No areas: the
// place stays.
QPoint ReachablePosition(const QRect& frame, int titleBarHeight, const QList<QRect>& areas);
