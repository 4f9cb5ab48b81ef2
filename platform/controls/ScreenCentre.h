// SPDX-License-Identifier: MIT
#pragma once
// Where a window centred on the screen stands: by its outer frame, as the window manager draws it.
class QWidget;

// Places the window so that its outer frame stands in the middle of the primary screen: left =
// (screen width - frame width) div 2 and top = (screen height - frame height) div 2, neither less
// than 0, counted from the screen's own origin; without a screen it stays. Call it before the
// window is first shown. A frame not drawn yet is taken to be as large as that of another window
// already on screen; if the frame the window manager then draws is of another size, the window is
// centred once more.
void CentreOnScreen(QWidget& window);
