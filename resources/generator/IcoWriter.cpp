// SPDX-License-Identifier: MIT
#include "IcoWriter.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <cstdint>

namespace pictures {
namespace {

// The .ico format is little-endian, so both helpers swap the value first on a big-endian host:
// Put32 of 40 gives the bytes 28 00 00 00.
void Put16(QByteArray& out, std::uint16_t v) {
  const std::uint16_t le = qToLittleEndian(v);
  out.append(reinterpret_cast<const char*>(&le), 2);
}
void Put32(QByteArray& out, std::uint32_t v) {
  const std::uint32_t le = qToLittleEndian(v);
  out.append(reinterpret_cast<const char*>(&le), 4);
}

}  // namespace

bool WriteIco16(const QImage& icon, const QVector<QRgb>& palette16, const QString& path) {
  const int w = icon.width();
  const int h = icon.height();
  // Width and height are stored in one byte each further down, where 0 would stand for 256.
  if (palette16.size() != 16 || w > 255 || h > 255) return false;
  // Rows are padded to whole 32-bit words: a width of 32 takes 16 bytes of colour and 4 of mask.
  const int xorStride = ((w * 4 + 31) / 32) * 4;
  const int andStride = ((w + 31) / 32) * 4;

  QByteArray pixels(xorStride * h, '\0');
  QByteArray mask(andStride * h, '\0');
  for (int y = 0; y < h; ++y) {
    const int row = h - 1 - y;  // bottom-up, as in every bitmap
    for (int x = 0; x < w; ++x) {
      const QRgb c = icon.pixel(x, y);
      if (qAlpha(c) < 128) {
        // The leftmost pixel has the highest bit: x = 10 sets 0x20 in byte 1. The colour index
        // stays 0.
        mask[row * andStride + x / 8] = char(mask[row * andStride + x / 8] | (0x80 >> (x % 8)));
        continue;
      }
      // Alpha is forced to 255 for the search, so palette entries must be opaque to match.
      const int index = palette16.indexOf(qRgb(qRed(c), qGreen(c), qBlue(c)));
      if (index < 0) return false;
      char& byte = pixels[row * xorStride + x / 2];
      // Two pixels share a byte, the left one in the high half.
      byte = char(byte | (x % 2 == 0 ? index << 4 : index));
    }
  }

  QByteArray image;
  Put32(image, 40);
  Put32(image, std::uint32_t(w));
  Put32(image, std::uint32_t(h * 2));  // the colour bits and the mask together
  Put16(image, 1);
  Put16(image, 4);
  Put32(image, 0);
  Put32(image, std::uint32_t(pixels.size() + mask.size()));
  Put32(image, 0);
  Put32(image, 0);
  Put32(image, 16);
  Put32(image, 0);
  for (QRgb c : palette16) {
    image.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
  }
  image.append(pixels).append(mask);

  QByteArray file;
  Put16(file, 0);
  Put16(file, 1);  // an icon, not a cursor
  Put16(file, 1);
  file.append(char(w)).append(char(h)).append(char(16)).append('\0');
  Put16(file, 1);
  Put16(file, 4);
  Put32(file, std::uint32_t(image.size()));
  // Offset of the picture: a 6-byte header and one 16-byte entry come before it.
  Put32(file, 22);
  file.append(image);

  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

}  // namespace pictures
