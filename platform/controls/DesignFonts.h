// SPDX-License-Identifier: MIT
#pragma once
// The design's faces from Debian's fonts-wine (/usr/share/wine/fonts), their strikes' lines as
// tall as the design measures them (StrikeLineMetrics.h). Reading and patching them, and setting
// up fontconfig, which the window's first text needs, take longer than Qt's start: they can run
// on a thread of their own meanwhile.
#include <QByteArray>
#include <vector>

// Starts reading the faces and setting up fontconfig on a thread of their own, before the
// application object is made; only the first call does anything.
void PrepareDesignFonts();

// The faces' file data, patched, in a fixed order; the faces not installed are left out. Waits
// for the thread that PrepareDesignFonts started, or reads them now when none was started.
std::vector<QByteArray> TakeDesignFonts();
