// SPDX-License-Identifier: MIT
#pragma once
// The program's look, the same on every desktop: the Fusion style with a fixed light palette (a
// dark desktop theme never turns the black texts white) and the design's fonts.
#include <QColor>
#include <QFont>

#include "platform/controls/TFont.h"

// Sets style, palette and the window font for the whole application. Call once a QApplication
// exists.
void InstallLook();

// The font for a design font: its face when installed (the fonts-wine faces are registered on
// first use), else DejaVu Sans; always its pixel size. At one device pixel per pixel it is drawn
// from the face's bitmaps, not smoothed; on a dense screen it is smooth, and a face whose bitmaps
// have no matching outlines (MS Sans Serif, fonts-wine's bold Tahoma) gives way to an outline
// face of the same kind.
QFont FontOf(const TFont& font);

// The font for a design font as drawn at one device pixel per pixel, whatever the screens: the
// measure of the window's layout, in which texts keep their sizes on a dense screen too.
QFont OnePixelFontOf(const TFont& font);

// A line of text in this font as the design measures it: the face's ascent and descent for the
// screen (its OS/2 table) at the size it is drawn (its strike's, where it is drawn from one), each
// rounded to pixels, as the labels sized to their text were laid out; Qt's own metrics where the
// face has no such table.
struct DesignTextMetrics {
  int ascent;
  int descent;
  int Height() const { return ascent + descent; }
};
DesignTextMetrics DesignMetricsOf(const QFont& font);

// 0xRRGGBB as a colour.
QColor ColorOf(unsigned rgb);

// The panel colour, RGB (206, 207, 231): the panels of the background picture, the lists, the
// notes pane, the calendar's day cells and the About window.
inline constexpr unsigned kColorPanel = 0xCECFE7;
