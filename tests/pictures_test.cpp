// SPDX-License-Identifier: MIT
// The pictures are shown from pixels the build decoded: they must be exactly what decoding the
// picture files gives, for every picture the program holds.
#include "platform/controls/Pictures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QResource>
#include <QXmlStreamReader>
#include <cstring>
#include <vector>

#include "platform/controls/PicturePixels.h"

namespace {

// Every pixel, the colour table and the resolution; the padding at the ends of scan lines is not
// part of the picture.
void ExpectSamePicture(const QImage& shown, const QImage& decoded, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  ASSERT_FALSE(decoded.isNull());
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.format(), decoded.format());
  ASSERT_EQ(shown.size(), decoded.size());
  EXPECT_EQ(shown.colorTable(), decoded.colorTable());
  EXPECT_EQ(shown.dotsPerMeterX(), decoded.dotsPerMeterX());
  EXPECT_EQ(shown.dotsPerMeterY(), decoded.dotsPerMeterY());
  const auto lineBytes = static_cast<std::size_t>((decoded.width() * decoded.depth() + 7) / 8);
  for (int y = 0; y < decoded.height(); ++y)
    ASSERT_EQ(std::memcmp(shown.constScanLine(y), decoded.constScanLine(y), lineBytes), 0)
        << "scan line " << y;
}

// The pictures the program is built with, as resources/resources.qrc names them.
std::vector<QString> ProgramPictures() {
  QFile qrc(QStringLiteral(TARVEL_RESOURCES_QRC));
  if (!qrc.open(QIODevice::ReadOnly)) return {};
  std::vector<QString> pictures;
  const QRegularExpression file(QStringLiteral("<file>(.*)</file>"));
  for (auto it = file.globalMatch(QString::fromUtf8(qrc.readAll())); it.hasNext();)
    pictures.push_back(it.next().captured(1));
  return pictures;
}

TEST(Pictures, EveryPictureIsShownFromItsPixelsExactlyAsDecoded) {
  const std::vector<QString> pictures = ProgramPictures();
  ASSERT_FALSE(pictures.empty());
  for (const QString& picture : pictures) {
    const QResource pixels(QStringLiteral(":/pixels/") + picture);
    EXPECT_TRUE(pixels.isValid() && pixels.compressionAlgorithm() == QResource::NoCompression)
        << picture.toStdString() << " has no uncompressed pixels";
    const QString path = QStringLiteral(":/") + picture;
    ExpectSamePicture(PictureOf(path), QImage(path), picture);
  }
}

// Pictures of each kind of layout: a colour table, padded scan lines, alpha, three bytes a pixel.
QImage Sample(QImage::Format format, int width, int height) {
  QImage image(width, height, format);
  if (format == QImage::Format_Indexed8) {
    QList<QRgb> table;
    for (int i = 0; i < 7; ++i) table.append(qRgb(i * 30, 255 - i * 30, i * 11));
    image.setColorTable(table);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (format == QImage::Format_Indexed8)
        image.setPixel(x, y, static_cast<uint>((x + y) % 7));
      else
        image.setPixelColor(x, y, QColor(x * 17 % 256, y * 29 % 256, (x * y) % 256, 40 + x % 200));
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(3780);
  return image;
}

TEST(PicturePixels, GiveBackThePictureTheyWereMadeFrom) {
  struct Case {
    const char* name;
    QImage::Format format;
    int width, height;
  };
  const Case cases[] = {
      {"colour table, padded lines", QImage::Format_Indexed8, 13, 5},
      {"alpha", QImage::Format_ARGB32, 16, 16},
      {"opaque", QImage::Format_RGB32, 7, 3},
      {"premultiplied", QImage::Format_ARGB32_Premultiplied, 5, 9},
      {"three bytes a pixel, padded lines", QImage::Format_RGB888, 5, 4},
      {"grey", QImage::Format_Grayscale8, 3, 2},
  };
  for (const Case& c : cases) {
    const QImage image = Sample(c.format, c.width, c.height);
    const QByteArray pixels = PixelsOf(image);
    ExpectSamePicture(ImageOfPixels(pixels.constData(), pixels.size()), image, c.name);
    // Data that does not lie on a 4-byte boundary is copied, with the same result.
    QByteArray shifted(1, '\0');
    shifted.append(pixels);
    ExpectSamePicture(ImageOfPixels(shifted.constData() + 1, pixels.size()), image,
                      QString::fromLatin1(c.name) + QStringLiteral(", unaligned"));
  }
}

TEST(PicturePixels, AreNoPictureWhenCutShortOrNotMadeByThem) {
  const QByteArray pixels = PixelsOf(Sample(QImage::Format_ARGB32, 4, 4));
  QByteArray otherMagic = pixels;
  otherMagic[0] = 'X';
  QByteArray longer = pixels;
  longer.append('\0');
  const QByteArray cases[] = {QByteArray(), pixels.left(10), pixels.chopped(1), longer, otherMagic};
  for (const QByteArray& data : cases)
    EXPECT_TRUE(ImageOfPixels(data.constData(), data.size()).isNull()) << data.size() << " bytes";
}

// The icon theme's sizes the desktop looks for, each a square of its size, and a scalable one
// over the same 32-unit square.
TEST(Icons, EveryThemeSizeAndAScalableOneAreInstalled) {
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString path = QStringLiteral(TARVEL_ICONS_DIR "/%1x%1/apps/mi-tarvel.png").arg(size);
    const QImage icon(path);
    EXPECT_EQ(icon.size(), QSize(size, size)) << path.toStdString();
  }
  QFile svg(QStringLiteral(TARVEL_ICONS_DIR "/scalable/apps/mi-tarvel.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&svg);
  ASSERT_TRUE(xml.readNextStartElement());
  EXPECT_EQ(xml.name(), QStringLiteral("svg"));
  EXPECT_EQ(xml.attributes().value("viewBox"), QStringLiteral("0 0 32 32"));
  int shapes = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement &&
        (xml.name() == QStringLiteral("rect") || xml.name() == QStringLiteral("line")))
      ++shapes;
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(shapes, 8);  // shadow, sheet and six lines of writing
}

}  // namespace
