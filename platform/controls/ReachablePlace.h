// SPDX-License-Identifier: MIT
#pragma once
// Keeps a window where it was placed unless the user could not reach its title bar there
// (WindowPlacement.h); then it comes up wholly on the nearest screen.
class QWidget;

// The frame a window is taken to get before the window manager has drawn one.
struct AssumedFrame {
  int height;          // outer height minus client height
  int titleBarHeight;  // the top of the frame, by which it is dragged
  int sideBorder;      // the widest side border
};

// Call before the window is first shown. The place is checked on the assumed frame at once, and
// once more on the frame the window manager draws, as it reports it: its title bar is the frame's
// top (20 pixels under openbox, where the assumption says 30), and the place asked for is used
// exactly when a grip of that title bar is on a screen. A window manager that draws no frame
// leaves the first check standing.
void KeepReachable(QWidget& window, const AssumedFrame& assumed);
