// SPDX-License-Identifier: MIT
#pragma once
// The line height of a face's bitmap strikes as the screen measures the face: its OS/2 Windows
// ascent and descent scaled to the strike's size. fonts-wine's Tahoma gives its 11-pixel strike a
// line of 9 + 2 pixels, where the face's own screen metrics (and the window design) give 11 + 2.
#include <QByteArray>

// The face's file data with the line ascent and descent of every bitmap strike set from the
// face's OS/2 table; data it cannot read is given back unchanged.
QByteArray WithScreenLineMetrics(QByteArray face);
