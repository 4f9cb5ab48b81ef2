// SPDX-License-Identifier: MIT
#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace pictures {
namespace {

// The static local registers both Tahoma files on the first call and keeps the family name for
// every later one. A negative id for the regular file selects DejaVu Sans, whether or not the bold
// one loaded.
QString Family() {
  static const QString family = [] {
    const int regular = QFontDatabase::addApplicationFont("/usr/share/wine/fonts/tahoma.ttf");
    // The id is not needed: registering the file is enough for setBold to find it.
    QFontDatabase::addApplicationFont("/usr/share/wine/fonts/tahomabd.ttf");
    if (regular < 0) return QStringLiteral("DejaVu Sans");
    return QFontDatabase::applicationFontFamilies(regular).value(0, QStringLiteral("DejaVu Sans"));
  }();
  return family;
}

QFont Font(int pixelSize, bool bold) {
  QFont font(Family());
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace

QFont BoldFont(int pixelSize) {
  return Font(pixelSize, true);
}
QFont RegularFont(int pixelSize) {
  return Font(pixelSize, false);
}

QFont HeavyFont(int pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(true);
  return font;
}

}  // namespace pictures
