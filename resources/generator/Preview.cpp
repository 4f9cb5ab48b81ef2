// SPDX-License-Identifier: MIT
#include "Preview.h"

#include <QPainter>

#include "Colours.h"
#include "Fonts.h"

namespace pictures {
namespace {

void Label(QPainter& p, QRect box, QRgb fill, const QString& text) {
  p.fillRect(box, QColor(fill));
  p.setFont(BoldFont(11));
  p.setPen(QColor(kTitleBlue));
  p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

// drawText with a point places the baseline, so the rows stand 11, 24, 37 and so on below the top
// of the box. Lines are neither wrapped nor cut at its edge.
void List(QPainter& p, QRect box, const QStringList& lines) {
  p.fillRect(box, QColor(kPanel));
  p.setFont(RegularFont(11));
  p.setPen(Qt::black);
  for (int i = 0; i < lines.size(); ++i)
    p.drawText(box.left() + 2, box.top() + 11 + 13 * i, lines[i]);
}

// The lower-left pixel's colour lets the picture underneath show, as on the real buttons.
void PlaceGlyph(QPainter& p, QRect button, const QImage& glyph) {
  // The colour is read from the untouched glyph, here and in the loop, because the masked copy
  // changes as the loop goes. The copy has to be ARGB32 to hold transparent pixels at all.
  const QRgb transparent = glyph.pixel(0, glyph.height() - 1);
  QImage masked = glyph.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < masked.height(); ++y) {
    for (int x = 0; x < masked.width(); ++x) {
      if (glyph.pixel(x, y) == transparent) masked.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
  }
  // A 15-pixel glyph in a 25-pixel button gets 5 pixels on each side; a 16-pixel one gets 4 on the
  // left and top and 5 on the right and bottom.
  p.drawImage(button.left() + (button.width() - glyph.width()) / 2,
              button.top() + (button.height() - glyph.height()) / 2, masked);
}

// Cells are 32 x 21 with a one-pixel gap, so columns repeat every 33 pixels and rows every 22.
// Seven columns fill the 231 pixels that ComposePreview gives.
void Calendar(QPainter& p, QRect box) {
  p.fillRect(box, QColor(kPanel));
  const int cw = 32, ch = 21;
  p.setFont(RegularFont(11));
  const char* days[] = {"lu", "ma", "mi", "ju", "vi", "sá", "do"};
  for (int c = 0; c < 7; ++c) {
    const QRect cell(box.left() + c * (cw + 1), box.top(), cw, ch);
    p.fillRect(cell, QColor(240, 240, 240));
    p.setPen(Qt::black);
    p.drawText(cell, Qt::AlignCenter, QString::fromUtf8(days[c]));
  }
  for (int day = 1; day <= 31; ++day) {
    const int slot = day + 2;  // a month that begins on a Wednesday
    // Row 0 holds the headings, hence the + 1. Day 31 has slot 33 and lands in row 5, which leaves
    // the last row empty.
    const QRect cell(box.left() + (slot % 7) * (cw + 1), box.top() + (slot / 7 + 1) * (ch + 1), cw,
                     ch);
    if (day == 17) p.fillRect(cell, QColor(48, 140, 198));
    p.setPen(day == 17 ? Qt::white : Qt::black);
    p.drawText(cell, Qt::AlignCenter, QString::number(day));
  }
  // The lines run in the gaps between cells: the first column covers offsets 0 to 31 and its line
  // stands at 32. They are drawn last, over the panel colour.
  p.setPen(QColor(192, 192, 192));
  for (int c = 1; c < 7; ++c)
    p.drawLine(box.left() + c * 33 - 1, box.top() + ch, box.left() + c * 33 - 1, box.bottom());
  for (int r = 1; r < 7; ++r)
    p.drawLine(box.left(), box.top() + r * 22 - 1, box.right(), box.top() + r * 22 - 1);
}

}  // namespace

// Paints from back to front, so the order of the calls decides what stays visible. The new image
// is uninitialised, and the background has to cover all of its 504 x 506 pixels.
QImage ComposePreview(const QImage& background, const std::vector<pictures::Glyph>& glyphs) {
  QImage preview(504, 506, QImage::Format_RGB32);
  QPainter p(&preview);
  p.drawImage(0, 0, background);

  // Names are compared exactly, so each one asked for below must be the name of a glyph in the
  // list.
  auto glyph = [&](const char* name) {
    for (const auto& g : glyphs) {
      if (g.name == name) return g.image;
    }
    return QImage();
  };
  PlaceGlyph(p, {27, 168, 25, 25}, glyph("nuevo"));
  PlaceGlyph(p, {59, 168, 25, 25}, glyph("eliminar"));
  PlaceGlyph(p, {96, 168, 25, 25}, glyph("antes"));
  // This font and pen also serve "Modificar fecha" below, since PlaceGlyph changes neither. Label
  // sets its own.
  p.setFont(BoldFont(11));
  p.setPen(Qt::black);
  p.drawText(QRect(126, 168, 29, 25), Qt::AlignCenter, "Hoy");
  PlaceGlyph(p, {160, 168, 25, 25}, glyph("despues"));
  p.drawText(QRect(27, 481, 94, 18), Qt::AlignCenter, "Modificar fecha");
  PlaceGlyph(p, {197, 168, 25, 25}, glyph("verviejo"));
  Label(p, {276, 14, 32, 13}, qRgb(255, 255, 255), "Notas");
  Label(p, {44, 211, 28, 13}, qRgb(255, 255, 255), "Citas");
  Label(p, {44, 390, 78, 13}, qRgb(255, 255, 255), "Citas pasadas");
  Label(p, {264, 33, 113, 158}, kPanel, "");
  Label(p, {128, 482, 366, 16}, kPanel,
        QString::fromUtf8(" Advertencia: al cerrar la tarvel las citas pasadas se eliminarán "));
  PlaceGlyph(p, {233, 168, 25, 25}, glyph("acerca"));

  List(p, {27, 230, 466, 132},
       {"17/03/2027  Dentista a las 10", "18/03/2027  Comprar pan", "02/04/2027  Cumpleaños"});
  Calendar(p, {26, 12, 231, 153});
  // Covers the panel-coloured area filled at 264 above, except for its four leftmost columns.
  List(p, {268, 33, 227, 159}, {"Llamar al fontanero", "Recoger las gafas"});
  // Takes the last 17 pixels of the list, which ends at 268 + 227 = 495. Drawn earlier, it would
  // vanish under the list's own fill.
  p.fillRect(495 - 17, 33, 17, 159, QColor(230, 230, 230));
  List(p, {27, 410, 467, 60}, {"02/03/2027  Reunión"});
  return preview;
}

}  // namespace pictures
