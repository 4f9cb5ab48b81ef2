// SPDX-License-Identifier: MIT
#include "WindowIcon.h"

#include <QColor>
#include <QPainter>
#include <QString>
#include <QTransform>
#include <QtMath>
#include <cmath>
#include <vector>

namespace pictures {
namespace {

// Draws one picture, a tilted yellow sheet with grey lines of writing, in three forms: a 32 x 32
// indexed image, a smoothed image of a chosen size, and SVG text. The three share the placement,
// sheet, shadow offset and marks set here, so changing one of these changes them all. The indexed
// form is painted without smoothing, outlined pixel by pixel, then mapped to a 16-entry table
// whose entry 0 is transparent. The SVG repeats the smoothed form's steps, so the two stay alike
// only if edited together.
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kOlive = qRgb(128, 128, 0);
constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// The sheet in a 32-unit square, turned a little clockwise about the centre.
QTransform SheetPlacement() {
  // A point is turned first and moved afterwards: the sheet's corner (-9, -12) lands near (10.7,
  // 2.0).
  return QTransform().translate(16, 16).rotate(16);
}

// Centred on the origin, so the turn is about the sheet's middle. With its shadow it reaches down
// to about y = 31.5, so little room is left in the 32 units.
const QRectF kSheet(-9, -12, 18, 24);
constexpr double kShadowOffset = 1.2;
constexpr double kOutlineWidth = 1.1;
constexpr double kLargeMarkWidth = 1.5;

// Leaves the painter without a pen: DrawWindowIcon relies on that for its sheet, and DrawLargeIcon
// sets its outline pen afterwards.
void DrawShadow(QPainter& p) {
  // The lower right edge a shade darker, so the sheet reads as a sheet and not a tile.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(kOlive));
  p.drawRect(kSheet.translated(kShadowOffset, kShadowOffset));
}

// The six grey lines of writing on the sheet, in the sheet's units.
struct Mark {
  QPointF from, to;
};
std::vector<Mark> Marks() {
  const double ends[] = {4.5, 6, 2, 6, 5, 3};
  std::vector<Mark> marks;
  for (int i = 0; i < 6; ++i) {
    // Runs from -8 to 8.5, inside the sheet's -12 to 12.
    const double y = -8 + i * 3.3;
    marks.push_back({QPointF(-6, y), QPointF(ends[i], y)});
  }
  return marks;
}

void DrawMarks(QPainter& p, double width) {
  QPen marks{QColor(kGrey)};
  marks.setWidthF(width);
  marks.setCapStyle(Qt::FlatCap);
  p.setPen(marks);
  for (const Mark& m : Marks()) p.drawLine(m.from, m.to);
}

QString Hex(QRgb c) {
  return QColor(c).name(QColor::HexRgb);
}

}  // namespace

QVector<QRgb> ClassicPalette() {
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage DrawWindowIcon() {
  QImage art(32, 32, QImage::Format_ARGB32);
  art.fill(Qt::transparent);
  // Copied while still blank, to become a mask of the sheet without shadow or marks.
  QImage sheet = art;
  {
    QPainter p(&art);
    p.setTransform(SheetPlacement());
    DrawShadow(p);
    p.setBrush(QColor(kYellow));
    p.drawRect(kSheet);
    DrawMarks(p, 1.0);
    QPainter q(&sheet);
    q.setTransform(SheetPlacement());
    q.setPen(Qt::NoPen);
    q.setBrush(Qt::black);
    q.drawRect(kSheet);
  }
  // At this size a stroked outline of a turned rectangle comes out two pixels thick in places;
  // the sheet's own edge pixels make an even one-pixel line.
  auto inSheet = [&](int x, int y) { return sheet.valid(x, y) && qAlpha(sheet.pixel(x, y)) != 0; };
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // An edge pixel has at least one of its four neighbours outside the mask. The test reads the
      // mask, not art, so pixels already blackened don't affect it.
      if (inSheet(x, y) &&
          !(inSheet(x - 1, y) && inSheet(x + 1, y) && inSheet(x, y - 1) && inSheet(x, y + 1))) {
        art.setPixel(x, y, kBlack);
      }
    }
  }

  QVector<QRgb> palette = ClassicPalette();
  // Drops magenta, which the drawing doesn't use, to make room for the transparent entry within
  // 16. Black thereby moves from 0 to 1 and yellow from 11 to 12.
  palette.removeAt(13);
  palette.prepend(qRgba(0, 0, 0, 0));

  QImage icon(art.size(), QImage::Format_Indexed8);
  icon.setColorTable(palette);
  for (int y = 0; y < art.height(); ++y) {
    for (int x = 0; x < art.width(); ++x) {
      const QRgb c = art.pixel(x, y);
      int index = 0;
      if (qAlpha(c) >= 128) {
        // Drawn without smoothing, so every colour is one of the palette's; nearest is exact.
        int best = 1 << 30;
        // Starts at 1 because entry 0 has black's RGB too: black would match it first and turn
        // transparent.
        for (int i = 1; i < palette.size(); ++i) {
          const int d = (qRed(c) - qRed(palette[i])) * (qRed(c) - qRed(palette[i])) +
                        (qGreen(c) - qGreen(palette[i])) * (qGreen(c) - qGreen(palette[i])) +
                        (qBlue(c) - qBlue(palette[i])) * (qBlue(c) - qBlue(palette[i]));
          if (d < best) best = d, index = i;
        }
      }
      icon.setPixel(x, y, index);
    }
  }
  return icon;
}

QImage DrawLargeIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  // The true combines the placement with the scale instead of replacing it: at size 64 the centre
  // (16, 16) falls on pixel (32, 32).
  p.setTransform(SheetPlacement(), true);
  DrawShadow(p);
  QPen outline{QColor(kBlack)};
  outline.setWidthF(kOutlineWidth);
  outline.setJoinStyle(Qt::MiterJoin);
  p.setPen(outline);
  p.setBrush(QColor(kYellow));
  p.drawRect(kSheet);
  DrawMarks(p, kLargeMarkWidth);
  return icon;
}

// The large icon's drawing, step for step, in SVG's words.
QByteArray DrawScalableIcon() {
  const QTransform placement = SheetPlacement();
  // Gives back the 16 degrees. This holds while the placement is a plain turn and move; a scale or
  // shear would be lost here.
  const double angle = qRadiansToDegrees(std::atan2(placement.m12(), placement.m11()));
  const auto rect = [](const QRectF& r) {
    return QStringLiteral("x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
  };
  QString svg;
  svg += QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
      "viewBox=\"0 0 32 32\">\n");
  svg += QStringLiteral("  <g transform=\"translate(%1 %2) rotate(%3)\">\n")
             .arg(placement.dx())
             .arg(placement.dy())
             .arg(angle);
  svg += QStringLiteral("    <rect %1 fill=\"%2\"/>\n")
             .arg(rect(kSheet.translated(kShadowOffset, kShadowOffset)), Hex(kOlive));
  svg += QStringLiteral(
             "    <rect %1 fill=\"%2\" stroke=\"%3\" stroke-width=\"%4\" "
             "stroke-linejoin=\"miter\"/>\n")
             .arg(rect(kSheet), Hex(kYellow), Hex(kBlack))
             .arg(kOutlineWidth);
  svg += QStringLiteral("    <g stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"butt\">\n")
             .arg(Hex(kGrey))
             .arg(kLargeMarkWidth);
  for (const Mark& m : Marks())
    svg += QStringLiteral("      <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
               .arg(m.from.x())
               .arg(m.from.y())
               .arg(m.to.x())
               .arg(m.to.y());
  svg += QStringLiteral("    </g>\n  </g>\n</svg>\n");
  return svg.toUtf8();
}

}  // namespace pictures
