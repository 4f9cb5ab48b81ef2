// SPDX-License-Identifier: MIT
#pragma once
// The frame the window manager draws around a top-level window, as it reports it
// (_NET_FRAME_EXTENTS under X11).
#include <QMargins>

class QWidget;

// Whether the window manager has put a frame around the window yet: until then Qt gives the
// client area as the frame.
bool Framed(const QWidget& window);

// The frame's width on each side of the client area; none before the window is framed.
QMargins FrameMarginsOf(const QWidget& window);
