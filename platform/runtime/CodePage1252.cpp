// SPDX-License-Identifier: MIT
#include "platform/runtime/CodePage1252.h"

#include <array>

namespace {

// Bytes 0x80..0x9F, the only ones where 1252 departs from Latin-1. The five bytes it leaves
// undefined keep the C1 control of the same number, so they round-trip.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

bool IsHighByte(unsigned char b) {
  return b >= 0x80 && b <= 0x9F;
}

// The 1252 byte of a character, or -1 when 1252 has none.
int ByteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t i = 0; i < kHighTable.size(); ++i) {
    if (kHighTable[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

}  // namespace

QString FromCp1252(std::string_view bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  QString text = QString::fromLatin1(bytes.data(), size);
  // Most text is plain ASCII or Latin-1: only bytes 0x80..0x9F need a second look.
  for (qsizetype i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    if (IsHighByte(b)) text[i] = QChar(kHighTable[b - 0x80]);
  }
  return text;
}

std::string ToCp1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // One character outside the basic plane: one '?', not two.
      ++i;
      bytes += '?';
      continue;
    }
    const int b = ByteOf(c.unicode());
    bytes += b < 0 ? '?' : static_cast<char>(b);
  }
  return bytes;
}

bool FitsCp1252(char32_t c) {
  return ByteOf(c) >= 0;
}

bool FitsCp1252(const QString& text) {
  for (const QChar c : text) {
    // A surrogate half never fits: every character outside the basic plane is beyond 1252.
    if (!FitsCp1252(static_cast<char32_t>(c.unicode()))) return false;
  }
  return true;
}

std::string Ansi(std::string_view utf8) {
  return ToCp1252(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}
