// SPDX-License-Identifier: MIT
// Code page 1252 and the screen's Unicode: every byte round-trips, and what 1252 cannot hold is
// known as such.
#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <string>

#include "platform/runtime/CodePage1252.h"

namespace {

TEST(CodePageTest, EveryByteRoundTripsToADistinctCharacter) {
  std::string all;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const QString text = FromCp1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(ToCp1252(text), all);
  EXPECT_TRUE(FitsCp1252(text));
  // Finding 256 different characters means no two bytes decode alike, so each character leads back
  // to a single byte.
  QSet<QChar> distinct(text.begin(), text.end());
  EXPECT_EQ(distinct.size(), 256);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(ToCp1252(QString(text[b])), std::string(1, static_cast<char>(b))) << b;
  }
}

TEST(CodePageTest, MapsTheBytesWhere1252LeavesLatin1) {
  // Bytes such as 0x81 and 0x9D become the control character of the same number, while 0x80
  // becomes U+20AC.
  const struct {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {
      {0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
      {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019}, {0x9D, 0x009D}, {0x9F, 0x0178},
      {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xF1, 0x00F1}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(FromCp1252(byte), QString(QChar(c.unicode))) << int(c.byte);
    EXPECT_EQ(ToCp1252(QString(QChar(c.unicode))), byte) << int(c.byte);
  }
  // A long text with a single 1252-only byte near its end.
  const std::string longText = std::string(5000, 'a') +
                               "caf\xE9 \x80"
                               "5";
  EXPECT_EQ(FromCp1252(longText), QString(5000, u'a') + QString::fromUtf8("café €5"));
}

TEST(CodePageTest, WhatDoesNotFitBecomesOneQuestionMark) {
  // The emoji takes two UTF-16 units in a QString and still gives one question mark, not two.
  EXPECT_EQ(ToCp1252(QString::fromUtf8("Ω € ñ 😀!")), "? \x80 \xF1 ?!");
  EXPECT_FALSE(FitsCp1252(QString::fromUtf8("Médico Ω")));
  EXPECT_FALSE(FitsCp1252(QString::fromUtf8("😀")));
  EXPECT_TRUE(FitsCp1252(QString::fromUtf8("Médico € 5")));
  EXPECT_FALSE(FitsCp1252(U'Ω'));
  EXPECT_FALSE(FitsCp1252(U'\U0001F600'));
  // 0x120AC has the euro sign's low 16 bits, so a check that cut the value to 16 bits would accept
  // it.
  EXPECT_FALSE(FitsCp1252(char32_t{0x20AC + 0x10000}));
  EXPECT_TRUE(FitsCp1252(U'€'));
  EXPECT_TRUE(FitsCp1252(char32_t{0x0081}));
  EXPECT_FALSE(FitsCp1252(char32_t{0x0080}));  // the byte 0x80 is the euro sign, not U+0080
}

TEST(CodePageTest, SourceLiteralsBecome1252Bytes) {
  // The expected literal is split after \xF1 because a hex escape swallows every hex digit that
  // follows, here the a and d of "adir".
  EXPECT_EQ(Ansi("Añadir cita"),
            "A\xF1"
            "adir cita");
  EXPECT_EQ(Ansi("¿Borrar? 5 €"),
            "\xBF"
            "Borrar? 5 \x80");
  EXPECT_EQ(Ansi(""), "");
}

}  // namespace
