// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace pictures {

struct Glyph {
  QString name;  // file name without extension, under glyphs/
  QImage image;  // opaque; its lower-left pixel's colour is the transparent one
};

// The speed buttons' glyphs, in the order the buttons stand in the row.
std::vector<Glyph> DrawGlyphs();

// Empty when the glyph keeps the rules the buttons rely on, else what is wrong: the lower-left
// pixel has the intended transparent colour, no drawn pixel inside the picture takes that colour by
// accident (it would punch a hole), and none that touches it is so close to it that the edge would
// look frayed once the transparent pixels are gone.
QString CheckGlyph(const Glyph& glyph);

}  // namespace pictures
