// SPDX-License-Identifier: MIT
#include "Background.h"

#include <QLinearGradient>
#include <QPainter>

#include "Colours.h"
#include "Fonts.h"

namespace pictures {
namespace {

constexpr int kWidth = 504;
constexpr int kHeight = 512;
constexpr int kBandWidth = 20;
// The collapsed window shows 376 rows; the band's title must be readable there.
constexpr int kTitleFoot = 358;

struct Panel {
  QRect area;       // the whole panel, title strip included
  int stripHeight;  // 0: a plain strip with no title
  int whiteUntil;   // the strip stays pure white up to here: the title label stands on it
};

// Every panel is placed around the controls that lie on it: the labels' white boxes sit in the
// white part of a strip, the lists and the memo inside a body with a few pixels to spare.
constexpr Panel kNotes{{264, 11, 234, 184}, 18, 326};        // "Notas" 276,14; memo 268,33 227x159
constexpr Panel kAppointments{{23, 208, 475, 158}, 18, 90};  // "Citas" 44,211; list 27,230 466x132
constexpr Panel kPast{{23, 387, 475, 87}, 18, 140};          // "Citas pasadas" 44,390; list 27,410
constexpr Panel kWarning{{124, 479, 374, 21}, 0, 0};         // the warning line 128,482 366x16

void DrawBand(QPainter& p) {
  p.fillRect(0, 0, kBandWidth, kHeight, QColor(kBandBlue));
  QLinearGradient shade(0, 0, 0, 64);
  shade.setColorAt(0.0, Qt::white);
  shade.setColorAt(1.0, QColor(kBandBlue));
  p.fillRect(0, 0, kBandWidth, 64, shade);
  // A light seam keeps the band's edge crisp against the field.
  p.fillRect(kBandWidth, 0, 1, kHeight, QColor(kPanelOutline));

  p.save();
  const QFont font = HeavyFont(13);
  p.setFont(font);
  p.setPen(Qt::white);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QFontMetrics metrics(font);
  // Turned a quarter to the left, the text reads from bottom to top; its capitals are centred
  // across the band.
  const qreal baseline = kBandWidth / 2.0 + metrics.capHeight() / 2.0;
  p.translate(baseline, kTitleFoot);
  p.rotate(-90);
  p.drawText(0, 0, QStringLiteral("Mi tarvel"));
  p.restore();
}

void DrawPanel(QPainter& p, const Panel& panel) {
  const QRect& a = panel.area;
  p.setPen(QColor(kPanelOutline));
  p.setBrush(Qt::NoBrush);
  p.drawRect(a.adjusted(-1, -1, 0, 0));
  p.fillRect(a.adjusted(0, panel.stripHeight, 0, 0), QColor(kPanel));
  if (panel.stripHeight == 0) return;

  const QRect strip(a.left(), a.top(), a.width(), panel.stripHeight);
  QLinearGradient shade(panel.whiteUntil, 0, a.right() + 1, 0);
  shade.setColorAt(0.0, Qt::white);
  shade.setColorAt(1.0, QColor(kTitleBlue));
  p.fillRect(strip, shade);
  p.fillRect(a.left(), strip.bottom(), a.width(), 1, QColor(kPanelOutline));
}

}  // namespace

QImage DrawBackground() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(kFieldBlue);
  QPainter p(&image);
  DrawBand(p);
  for (const Panel& panel : {kNotes, kAppointments, kPast, kWarning}) DrawPanel(p, panel);
  return image;
}

}  // namespace pictures
