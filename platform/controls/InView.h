// SPDX-License-Identifier: MIT
#pragma once
// Whether a control lies where the user can see it: a control below the bottom edge of a window
// made shorter is out of reach of the mouse, so the keyboard skips it and assistive tools do not
// call it showing.
class QWidget;

// Wholly outside its window's client area. A window itself is never out of view.
bool OutOfView(const QWidget& widget);
