// SPDX-License-Identifier: MIT
// Text at one device pixel per pixel as the window design draws it: the faces' own 11-pixel
// bitmaps, black on the background with no grey edges, their advance widths, 13-pixel lines; and
// the strikes' line heights as the design measures them.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/Look.h"
#include "platform/controls/StrikeLineMetrics.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TMemo.h"

namespace {

TFont Tahoma(int pixelSize, bool bold) {
  return TFont{.name = "Tahoma", .pixelSize = pixelSize, .bold = bold};
}

QImage Drawn(const QFont& font, const QString& text) {
  QImage image(QFontMetrics(font).horizontalAdvance(text) + 4, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(2, 14, text);
  return image;
}

// The widths are sums of the advance widths in the faces' 11-pixel bitmap strikes (fonts-wine's
// tahoma.ttf and tahomabd.ttf; a blank, which the strikes leave out, is 3 pixels).
struct Measured {
  const char* text;
  bool bold;
  int width;
};

TEST(DesignText, TahomaElevenIsDrawnFromItsBitmapsWithTheirAdvanceWidths) {
  const std::vector<Measured> table = {
      {"Notas", true, 33},
      {"Citas pasadas", true, 79},
      {"cerrar", true, 35},
      {"https://example.org/mitarvel", true, 167},  // no gaps after the slashes
      {"Llevar el coche", false, 71},
  };
  for (const Measured& m : table) {
    SCOPED_TRACE(m.text);
    const QFont font = FontOf(Tahoma(11, m.bold));
    ASSERT_EQ(font.family(), "Tahoma") << "fonts-wine is not installed";
    EXPECT_EQ(QFontMetrics(font).horizontalAdvance(QString::fromLatin1(m.text)), m.width);

    // Black and white only: no smoothed edge in grey.
    const QImage image = Drawn(font, QString::fromLatin1(m.text));
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        ASSERT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255))
            << "grey at (" << x << ", " << y << ")";
        black += pixel == qRgb(0, 0, 0);
      }
    }
    EXPECT_GT(black, 0);
  }
}

// The upright of an "l" is one pixel wide in the regular face and two in the bold one, also at
// 13 pixels, where fonts-wine's bold face has regular bitmaps.
TEST(DesignText, BoldReadsAsBold) {
  for (const TFont& font :
       {Tahoma(11, false), Tahoma(11, true), Tahoma(13, false), Tahoma(13, true)}) {
    const bool bold = font.bold;
    SCOPED_TRACE(font.pixelSize);
    const QImage image = Drawn(FontOf(font), QStringLiteral("l"));
    int widest = 0;
    for (int y = 0; y < image.height(); ++y) {
      int run = 0;
      for (int x = 0; x < image.width(); ++x) {
        run = image.pixel(x, y) == qRgb(0, 0, 0) ? run + 1 : 0;
        widest = std::max(widest, run);
      }
    }
    EXPECT_EQ(widest, bold ? 2 : 1) << (bold ? "bold" : "regular");
  }
}

// As the design measures lines: Tahoma 11 is 11 above the baseline and 2 below it, Tahoma 13 is
// 13 and 3, MS Sans Serif 11 is 11 and 2 (drawn from its 13-pixel strike, whose em is the line).
TEST(DesignText, LinesAreAsTallAsTheDesignMeasuresThem) {
  struct Line {
    TFont font;
    int ascent, descent;
  };
  for (const Line& l : {Line{Tahoma(11, false), 11, 2}, Line{Tahoma(11, true), 11, 2},
                        Line{Tahoma(13, true), 13, 3}, Line{TFont{}, 11, 2}}) {
    SCOPED_TRACE(l.font.name + " " + std::to_string(l.font.pixelSize));
    const QFontMetrics metrics(FontOf(l.font));
    EXPECT_EQ(metrics.ascent(), l.ascent);
    EXPECT_EQ(metrics.descent(), l.descent);
    EXPECT_EQ(metrics.lineSpacing(), l.ascent + l.descent);
    const DesignTextMetrics design = DesignMetricsOf(FontOf(l.font));
    EXPECT_EQ(design.ascent, l.ascent);
    EXPECT_EQ(design.descent, l.descent);
  }
}

// The notes pane in Tahoma 11: three lines of "H", whose tops stand 13 pixels apart.
TEST(DesignText, MemoLinesAreThirteenPixelsApart) {
  TForm form;
  form.SetClientSize(227, 159);
  TMemo memo(form);
  memo.SetBounds(0, 0, 227, 159);
  memo.Widget()->setFont(FontOf(Tahoma(11, false)));
  memo.SetText("H\r\nH\r\nH");
  const QImage image = memo.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb background = image.pixel(100, 150);
  std::vector<int> tops;
  bool inLine = false;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < 40; ++x) ink |= image.pixel(x, y) != background;
    if (ink && !inLine) tops.push_back(y);
    inLine = ink;
  }
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_EQ(tops[1] - tops[0], 13);
  EXPECT_EQ(tops[2] - tops[1], 13);
}

// The face data comes from a file on the machine: data cut short anywhere, or no face at all, is
// given back as it was, never read past its end.
TEST(StrikeLineMetrics, DataItCannotReadComesBackUnchanged) {
  QFile file(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "fonts-wine is not installed";
  const QByteArray face = file.readAll();
  ASSERT_NE(WithScreenLineMetrics(face), face) << "the whole face has strikes to set";
  std::vector<QByteArray> broken = {QByteArray(), QByteArray("OTTO"), QByteArray(64, '\xff')};
  for (qsizetype length = 0; length < face.size(); length += 509)
    broken.push_back(face.left(length));
  for (const QByteArray& data : broken) {
    const QByteArray result = WithScreenLineMetrics(data);
    EXPECT_EQ(result.size(), data.size());
  }
}

}  // namespace
