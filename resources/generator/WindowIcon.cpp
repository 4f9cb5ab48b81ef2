// SPDX-License-Identifier: MIT
#include "WindowIcon.h"

#include <QPainter>
#include <QTransform>

namespace pictures {
namespace {

constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kOlive = qRgb(128, 128, 0);
constexpr QRgb kGrey = qRgb(128, 128, 128);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// The sheet in a 32-unit square, turned a little clockwise about the centre.
QTransform SheetPlacement() {
  return QTransform().translate(16, 16).rotate(16);
}

const QRectF kSheet(-9, -12, 18, 24);

void DrawShadow(QPainter& p) {
  // The lower right edge a shade darker, so the sheet reads as a sheet and not a tile.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(kOlive));
  p.drawRect(kSheet.translated(1.2, 1.2));
}

void DrawMarks(QPainter& p, double width) {
  QPen marks{QColor(kGrey)};
  marks.setWidthF(width);
  marks.setCapStyle(Qt::FlatCap);
  p.setPen(marks);
  const double ends[] = {4.5, 6, 2, 6, 5, 3};
  for (int i = 0; i < 6; ++i) {
    const double y = -8 + i * 3.3;
    p.drawLine(QPointF(-6, y), QPointF(ends[i], y));
  }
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
      if (inSheet(x, y) &&
          !(inSheet(x - 1, y) && inSheet(x + 1, y) && inSheet(x, y - 1) && inSheet(x, y + 1))) {
        art.setPixel(x, y, kBlack);
      }
    }
  }

  QVector<QRgb> palette = ClassicPalette();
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
  p.setTransform(SheetPlacement(), true);
  DrawShadow(p);
  QPen outline{QColor(kBlack)};
  outline.setWidthF(1.1);
  outline.setJoinStyle(Qt::MiterJoin);
  p.setPen(outline);
  p.setBrush(QColor(kYellow));
  p.drawRect(kSheet);
  DrawMarks(p, 1.5);
  return icon;
}

}  // namespace pictures
