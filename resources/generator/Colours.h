// SPDX-License-Identifier: MIT
#pragma once

#include <QRgb>

// The colours that the window's controls share with its pictures.
namespace pictures {

// The field of the background picture and the background of the glyphs.
inline constexpr QRgb kFieldBlue = qRgb(115, 142, 231);
// The list boxes, the memo and the labels paint this colour; the panels must match it exactly.
inline constexpr QRgb kPanel = qRgb(206, 207, 231);
// The labels' text colour, also the colour the title strips shade into.
inline constexpr QRgb kTitleBlue = qRgb(33, 93, 198);
inline constexpr QRgb kBandBlue = qRgb(22, 52, 140);
inline constexpr QRgb kPanelOutline = qRgb(70, 92, 178);
// The frame of the past-appointments glyph: its lower-left pixel, so the transparent colour.
inline constexpr QRgb kViewerFrame = qRgb(0, 113, 214);

}  // namespace pictures
