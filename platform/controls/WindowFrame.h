// SPDX-License-Identifier: MIT
#pragma once
// The frame the window manager draws around a top-level window, as it reports it
// (_NET_FRAME_EXTENTS under X11).
#include <QMargins>
#include <functional>

class QWidget;

// Whether the window manager has put a frame around the window yet: until then Qt gives the
// client area as the frame.
bool Framed(const QWidget& window);

// The frame's width on each side of the client area; none before the window is framed.
QMargins FrameMarginsOf(const QWidget& window);

// Runs then(window) once, when the window manager has framed the window (at once if it has);
// nothing if the window is hidden first.
void WhenFramed(QWidget& window, std::function<void(QWidget&)> then);
