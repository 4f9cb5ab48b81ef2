#pragma once
// The program's look, the same on every desktop: the Fusion style with a fixed light palette (a
// dark desktop theme never turns the black texts white) and the design's fonts.
#include <QColor>
#include <QFont>

#include "platform/TFont.h"

// Sets style, palette and the window font for the whole application. Call once a QApplication
// exists.
void InstallLook();

// The font for a design font: its face when installed (the fonts-wine faces are registered on
// first use), else DejaVu Sans; always its pixel size.
QFont FontOf(const TFont& font);

// 0xRRGGBB as a colour.
QColor ColorOf(unsigned rgb);
