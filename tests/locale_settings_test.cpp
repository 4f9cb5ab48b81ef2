// SPDX-License-Identifier: MIT
// The locale settings taken from what a locale's LC_TIME says: the date order and separator of
// its date format, and its names in code page 1252.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <array>
#include <string>

#include "platform/controls/PlatformSession.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FormatSettings.h"

namespace {

TLangInfo Info(const std::string& codeset, const std::string& dateFormat) {
  TLangInfo info;
  info.Codeset = codeset;
  info.DateFormat = dateFormat;
  return info;
}

TEST(LocaleSettingsTest, DateOrderAndSeparatorFromTheDateFormat) {
  const struct {
    std::string dateFormat, shortDateFormat;
    char separator;
  } cases[] = {
      {"%d/%m/%y", "dd/mm/yy", '/'},
      {"%m/%d/%Y", "mm/dd/yyyy", '/'},
      {"%Y-%m-%d", "yyyy/mm/dd", '-'},
      {"%d.%m.%Y", "dd/mm/yyyy", '.'},
      {"%d.%m.%Y.", "dd/mm/yyyy", '.'},
      {"%-d/%-m/%y", "d/m/yy", '/'},
      {"%e-%m-%Y", "d/mm/yyyy", '-'},
      {"%Od-%Om-%Oy", "dd/mm/yy", '-'},
      {"%F", "yyyy/mm/dd", '-'},
      {"%D", "mm/dd/yy", '/'},
      {"%d//%m-%Y", "dd/mm/yyyy", '/'},  // longer than one character
      {"%d. %m. %y", "dd/mm/yy", '/'},
      {"%d %b %Y", "dd/mmm/yyyy", '/'},  // a blank would read as the blanks of a date
      {"%A %d %b %Y", "dd/mmm/yyyy", '/'},
      {"%d%m%Y", "dd/mm/yyyy", '/'},
      {"%d%%%m%%%Y", "dd/mm/yyyy", '%'},
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "yyyy/mm/dd", '/'},  // not in 1252
      {"%H:%M", "m/d/yy", '/'},
      {"", "m/d/yy", '/'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dateFormat);
    const TFormatSettings s = FormatSettingsFromLangInfo(Info("UTF-8", c.dateFormat));
    EXPECT_EQ(s.ShortDateFormat, c.shortDateFormat);
    EXPECT_EQ(s.DateSeparator, c.separator);
  }
}

TEST(LocaleSettingsTest, TheDateFormatDecidesHowDatesAreRead) {
  SetClockForTesting(EncodeDate(2024, 6, 15));
  const struct {
    std::string dateFormat, text;
    int y, m, d;
  } cases[] = {
      {"%d.%m.%Y", "5.3.2024", 2024, 3, 5},
      {"%m/%d/%y", "5/3/24", 2024, 5, 3},
      {"%Y-%m-%d", "2024-03-05", 2024, 3, 5},
      {"", "5/3/24", 2024, 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dateFormat);
    EXPECT_EQ(StrToDate(c.text, FormatSettingsFromLangInfo(Info("UTF-8", c.dateFormat))),
              EncodeDate(c.y, c.m, c.d));
  }
  SetClockForTesting(std::nullopt);
}

TEST(LocaleSettingsTest, NamesAreConvertedFromTheLocalesCodeset) {
  const std::array<std::string, 12> meses = {"enero",      "febrero", "marzo",     "abril",
                                             "mayo",       "junio",   "julio",     "agosto",
                                             "septiembre", "octubre", "noviembre", "diciembre"};
  const std::array<std::string, 7> dias = {"dom",
                                           "lun",
                                           "mar",
                                           "mi\xC3\xA9",
                                           "jue",
                                           "vie",
                                           "s\xC3\xA1"
                                           "b"};
  TLangInfo utf8 = Info("UTF-8", "%d/%m/%Y");
  utf8.MonthNames = meses;
  utf8.MonthNames[2] = "M\xC3\xA4rz";
  utf8.ShortDayNames = dias;
  TFormatSettings s = FormatSettingsFromLangInfo(utf8);
  EXPECT_EQ(s.LongMonthNames[0], "enero");
  EXPECT_EQ(s.LongMonthNames[2], "M\xE4rz");
  EXPECT_EQ(s.ShortDayNames[3], "mi\xE9");
  EXPECT_EQ(s.ShortDayNames[6],
            "s\xE1"
            "b");
  EXPECT_EQ(s.ShortMonthNames[3], "Apr");  // none given

  // A set with one name missing, not in the codeset or beyond 1252 stays English whole, so a
  // caption never mixes two languages.
  for (const std::string& bad :
       {std::string(), std::string("\xFF\xFE"), std::string("\xD0\xB8\xD1\x8E\xD0\xBD\xD1\x8C")}) {
    TLangInfo mixed = utf8;
    mixed.MonthNames[5] = bad;
    s = FormatSettingsFromLangInfo(mixed);
    EXPECT_EQ(s.LongMonthNames[0], "January");
    EXPECT_EQ(s.LongMonthNames[5], "June");
    EXPECT_EQ(s.ShortDayNames[3], "mi\xE9");  // the weekdays are a set of their own
  }

  TLangInfo latin = Info("ISO-8859-15", "%d.%m.%Y");
  latin.MonthNames = meses;
  latin.MonthNames[2] = "M\xE4rz";
  latin.ShortDayNames = {"\xA4", "b", "c", "d", "e", "f", "g"};  // the euro sign of ISO-8859-15
  s = FormatSettingsFromLangInfo(latin);
  EXPECT_EQ(s.LongMonthNames[2], "M\xE4rz");
  EXPECT_EQ(s.ShortDayNames[0], "\x80");
  EXPECT_EQ(s.DateSeparator, '.');

  TLangInfo unknown = Info("NO-SUCH-CODESET", "%d.%m.%Y");
  unknown.MonthNames = meses;
  s = FormatSettingsFromLangInfo(unknown);
  EXPECT_EQ(s.LongMonthNames[2], "March");
}

// The test program runs under C.UTF-8, so the real read gives that locale's settings.
TEST(LocaleSettingsTest, ReadsTheUsersLocale) {
  const TFormatSettings saved = FormatSettings;
  FormatSettings = TFormatSettings{};
  FormatSettings.DateSeparator = '#';
  GetFormatSettings();
  EXPECT_EQ(FormatSettings.ShortDateFormat, "mm/dd/yy");
  EXPECT_EQ(FormatSettings.DateSeparator, '/');
  EXPECT_EQ(FormatSettings.LongMonthNames[2], "March");
  EXPECT_EQ(FormatSettings.ShortDayNames[0], "Sun");
  FormatSettings = saved;
}

// Linux desktops seldom announce a change of locale settings; when Qt does, they are read again.
TEST(LocaleSettingsTest, AreReadAgainWhenTheDesktopAnnouncesAChange) {
  const TFormatSettings saved = FormatSettings;
  WatchLocaleChanges();
  FormatSettings.DateSeparator = '#';
  FormatSettings.ShortDateFormat = "yyyy#mm#dd";
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(qApp, &change);
  EXPECT_EQ(FormatSettings.DateSeparator, '/');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "mm/dd/yy");
  FormatSettings = saved;
}

}  // namespace
