// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>

namespace pictures {

// The program's icon, a tilted yellow sheet with grey marks: 32 x 32 in 16 colours (index 0 is
// transparent, the others are the classic 16-colour palette without its magenta).
QImage DrawWindowIcon();

// The same sheet drawn smoothly at a larger size for the desktop's menus and docks.
QImage DrawLargeIcon(int size);

// The same sheet as a scalable picture (SVG text) for the icon theme's scalable size.
QByteArray DrawScalableIcon();

// The classic 16 colours in their usual order, for the icon file that keeps them all.
QVector<QRgb> ClassicPalette();

}  // namespace pictures
