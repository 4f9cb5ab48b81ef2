// SPDX-License-Identifier: MIT
#include "platform/controls/Pictures.h"

#include <QResource>

#include "platform/controls/PicturePixels.h"

// Looks up ":/background.jpg" as ":/pixels/background.jpg" first; an entry that is missing,
// compressed (its raw bytes would not be the stored layout) or rejected by ImageOfPixels leads to
// ordinary decoding.
QImage PictureOf(const QString& resourcePath) {
  if (resourcePath.startsWith(QLatin1String(":/"))) {
    const QResource pixels(QStringLiteral(":/pixels/") + resourcePath.mid(2));
    if (pixels.isValid() && pixels.compressionAlgorithm() == QResource::NoCompression) {
      const QImage image =
          ImageOfPixels(reinterpret_cast<const char*>(pixels.data()), pixels.size());
      if (!image.isNull()) return image;
    }
  }
  return QImage(resourcePath);
}
