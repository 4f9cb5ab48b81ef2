// SPDX-License-Identifier: MIT
// Run by the build: decodes a picture of resources/ once and writes its pixels
// (platform/controls/PicturePixels.h), which the program then shows without decoding it.
//
//   picture_pixels PICTURE PIXELS
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <cstdio>

#include "platform/controls/PicturePixels.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: picture_pixels PICTURE PIXELS\n");
    return 2;
  }
  // Read as the program would read the picture itself.
  QImageReader reader(QString::fromLocal8Bit(argv[1]));
  const QImage image = reader.read();
  if (image.isNull()) {
    std::fprintf(stderr, "picture_pixels: %s: %s\n", argv[1], qPrintable(reader.errorString()));
    return 1;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(PixelsOf(image)) < 0 ||
      !out.flush()) {
    std::fprintf(stderr, "picture_pixels: %s: %s\n", argv[2], qPrintable(out.errorString()));
    return 1;
  }
  return 0;
}
