// SPDX-License-Identifier: MIT
#include "Portrait.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSet>
#include <algorithm>

namespace pictures {
namespace {

QImage DrawArt() {
  QImage art(32, 32, QImage::Format_RGB32);
  QPainter p(&art);
  p.setRenderHint(QPainter::Antialiasing);

  QLinearGradient backdrop(0, 0, 32, 32);
  backdrop.setColorAt(0.0, QColor(214, 224, 240));
  backdrop.setColorAt(1.0, QColor(132, 152, 196));
  p.fillRect(art.rect(), backdrop);

  // Shoulders and chest, their top rounded like a jacket's.
  QPainterPath body;
  body.moveTo(1, 32);
  body.cubicTo(1, 25, 5, 22.5, 11, 21.5);
  body.lineTo(21, 21.5);
  body.cubicTo(27, 22.5, 31, 25, 31, 32);
  body.closeSubpath();
  QLinearGradient jacket(0, 21, 28, 32);
  jacket.setColorAt(0.0, QColor(92, 104, 132));
  jacket.setColorAt(1.0, QColor(34, 40, 58));
  p.setPen(Qt::NoPen);
  p.setBrush(jacket);
  p.drawPath(body);

  // An open collar: a light V under the neck.
  QPainterPath collar;
  collar.moveTo(12.5, 21.5);
  collar.lineTo(16, 28);
  collar.lineTo(19.5, 21.5);
  collar.closeSubpath();
  p.setBrush(QColor(226, 230, 238));
  p.drawPath(collar);

  QRadialGradient skin(QPointF(13.5, 9.5), 10);
  skin.setColorAt(0.0, QColor(120, 128, 148));
  skin.setColorAt(1.0, QColor(52, 58, 76));
  p.setBrush(skin);
  p.drawRoundedRect(QRectF(13.5, 16, 5, 7), 2, 2);
  p.drawEllipse(QRectF(9.5, 3.5, 13, 15));
  return art;
}

// Median cut: split the set of colours along its widest channel until there are 256 boxes, and
// give each box its mean. Plenty for a 32 x 32 picture; no dithering, which would only add noise.
QVector<QRgb> MedianCut(const QImage& art) {
  std::vector<std::vector<QRgb>> boxes(1);
  for (int y = 0; y < art.height(); ++y) {
    for (int x = 0; x < art.width(); ++x) boxes[0].push_back(art.pixel(x, y) | 0xff000000u);
  }
  auto channel = [](QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); };
  auto spread = [&](const std::vector<QRgb>& box, int k) {
    const auto [lo, hi] = std::minmax_element(
        box.begin(), box.end(), [&](QRgb a, QRgb b) { return channel(a, k) < channel(b, k); });
    return channel(*hi, k) - channel(*lo, k);
  };
  auto widest = [&](const std::vector<QRgb>& box) {
    int best = 0;
    for (int k = 1; k < 3; ++k) best = spread(box, k) > spread(box, best) ? k : best;
    return best;
  };
  while (boxes.size() < 256) {
    auto it = std::max_element(boxes.begin(), boxes.end(), [&](const auto& a, const auto& b) {
      return spread(a, widest(a)) < spread(b, widest(b));
    });
    if (spread(*it, widest(*it)) == 0) break;
    std::vector<QRgb> box = std::move(*it);
    boxes.erase(it);
    const int k = widest(box);
    std::sort(box.begin(), box.end(),
              [&](QRgb a, QRgb b) { return channel(a, k) < channel(b, k); });
    const auto middle = box.begin() + static_cast<std::ptrdiff_t>(box.size() / 2);
    boxes.emplace_back(box.begin(), middle);
    boxes.emplace_back(middle, box.end());
  }
  QVector<QRgb> palette;
  for (const auto& box : boxes) {
    long sum[3] = {0, 0, 0};
    for (QRgb c : box) {
      for (int k = 0; k < 3; ++k) sum[k] += channel(c, k);
    }
    const long n = static_cast<long>(box.size());
    palette.push_back(
        qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n)));
  }
  return palette;
}

}  // namespace

QImage DrawPortrait() {
  const QImage art = DrawArt();
  QVector<QRgb> palette = MedianCut(art);
  QImage portrait = art.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
  // The picture is declared as a 256-colour one; unused entries are simply black.
  palette = portrait.colorTable();
  while (palette.size() < 256) palette.push_back(qRgb(0, 0, 0));
  portrait.setColorTable(palette);
  return portrait;
}

}  // namespace pictures
