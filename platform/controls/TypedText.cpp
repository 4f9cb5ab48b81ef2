// SPDX-License-Identifier: MIT
#include "platform/controls/TypedText.h"

#include <QList>

#include "platform/runtime/CodePage1252.h"

// Splits the text into whole code points first, so FitsCp1252 judges a surrogate pair once, as one
// character.
QString WithQuestionMarks(QStringView text) {
  QString shown;
  shown.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {
    if (FitsCp1252(c))
      shown += QString::fromUcs4(&c, 1);
    else
      shown += u'?';
  }
  return shown;
}
