// SPDX-License-Identifier: MIT
#pragma once
// Where a window centred on the screen stands.
#include <QSize>

class QWidget;

// Moves a top-level window so that a frame of the outer size given stands in the middle of the
// primary screen, never above or left of the screen's own origin. Without a screen it stays.
void CentreOnScreen(QWidget& window, QSize outer);
