// SPDX-License-Identifier: MIT
#include "platform/controls/PicturePixels.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Packs a QImage into one flat block of bytes and rebuilds it. PixelsOf writes the header, the
// colour table and the scan lines in that order; ImageOfPixels checks the header, then the block's
// total size, before it builds an image. Both depend on the same Header layout, so a change to it
// must reach both.
constexpr char kMagic[4] = {'T', 'P', 'X', '1'};

// Whole 32-bit fields, so the colour table and the scan lines after them stay 4-byte aligned.
struct Header {
  char magic[4];
  std::int32_t width;
  std::int32_t height;
  std::int32_t format;
  // Includes the padding at the end of a line: 3 pixels of RGB888 take 12 bytes, not 9.
  std::int32_t bytesPerLine;
  std::int32_t dotsPerMeterX;
  std::int32_t dotsPerMeterY;
  std::int32_t colorCount;
};

}  // namespace

QByteArray PixelsOf(const QImage& image) {
  const Header header{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]},
                      image.width(),
                      image.height(),
                      static_cast<std::int32_t>(image.format()),
                      static_cast<std::int32_t>(image.bytesPerLine()),
                      image.dotsPerMeterX(),
                      image.dotsPerMeterY(),
                      static_cast<std::int32_t>(image.colorCount())};
  QByteArray pixels(reinterpret_cast<const char*>(&header), sizeof header);
  const QList<QRgb> colors = image.colorTable();
  pixels.append(reinterpret_cast<const char*>(colors.constData()),
                colors.size() * static_cast<qsizetype>(sizeof(QRgb)));
  pixels.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
  return pixels;
}

QImage ImageOfPixels(const char* data, qsizetype size) {
  Header header;
  if (size < static_cast<qsizetype>(sizeof header)) return {};
  // Copied out, as data may stand at an address where a Header may not be read directly.
  std::memcpy(&header, data, sizeof header);
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.width <= 0 ||
      header.height <= 0 || header.format <= QImage::Format_Invalid ||
      header.format >= QImage::NImageFormats || header.colorCount < 0 || header.colorCount > 256 ||
      header.bytesPerLine <= 0)
    return {};
  const qsizetype colorBytes = header.colorCount * static_cast<qsizetype>(sizeof(QRgb));
  const qsizetype lineBytes = static_cast<qsizetype>(header.bytesPerLine) * header.height;
  // Cut-off and overlong data both fail. A 10 x 2 picture of 8-bit pixels with 256 colours needs
  // 32 + 1024 + 2 * 12 = 1080 bytes.
  if (size != static_cast<qsizetype>(sizeof header) + colorBytes + lineBytes) return {};
  const char* colors = data + sizeof header;
  const auto* lines = reinterpret_cast<const uchar*>(colors + colorBytes);
  const auto format = static_cast<QImage::Format>(header.format);

  QImage image;
  if (reinterpret_cast<std::uintptr_t>(lines) % 4 == 0) {
    image = QImage(lines, header.width, header.height, header.bytesPerLine, format);
  } else {
    image = QImage(header.width, header.height, format);
    // This image chose its own line length; copying all lines at once is right only if that equals
    // the stored one.
    if (image.isNull() || image.bytesPerLine() != header.bytesPerLine) return {};
    std::memcpy(image.bits(), lines, static_cast<std::size_t>(lineBytes));
  }
  if (image.isNull() || image.bytesPerLine() != header.bytesPerLine) return {};
  if (header.colorCount > 0) {
    // The table is copied in either case, so only the scan lines can still depend on the caller's
    // data.
    QList<QRgb> table(header.colorCount);
    std::memcpy(table.data(), colors, static_cast<std::size_t>(colorBytes));
    image.setColorTable(table);
  }
  image.setDotsPerMeterX(header.dotsPerMeterX);
  image.setDotsPerMeterY(header.dotsPerMeterY);
  return image;
}
