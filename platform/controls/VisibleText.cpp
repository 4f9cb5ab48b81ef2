// SPDX-License-Identifier: MIT
#include "platform/controls/VisibleText.h"

QString WithVisibleControls(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Line feed 0x0A becomes 0x2400 + 0x0A = U+240A. Units above 0x9F, surrogate halves included,
    // are copied in order, so pairs stay whole.
    if (u < 0x20)
      shown += QChar(static_cast<char16_t>(0x2400 + u));
    else if (u == 0x7F)
      shown += QChar(static_cast<char16_t>(0x2421));
    else if (u >= 0x80 && u <= 0x9F)
      shown += QStringLiteral("<%1>").arg(static_cast<unsigned>(u), 2, 16, QChar('0')).toUpper();
    else
      shown += c;
  }
  return shown;
}
