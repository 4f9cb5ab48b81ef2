// SPDX-License-Identifier: MIT
// Formatting and reading dates, the program's three date texts, and the dates of stored lines
// under every locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "book/DateTexts.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using std::chrono::year_month_day;

// EncodeDate raises EConvertError for a day that does not exist, so a mistyped date in a test
// fails loudly.
TDateTime Ymd(int y, int m, int d) {
  return EncodeDate(y, m, d);
}

// Sets the two fields that matter for reading; the others keep their defaults, among them the
// English month names.
TFormatSettings Settings(const std::string& shortDateFormat, char separator) {
  TFormatSettings s;
  s.ShortDateFormat = shortDateFormat;
  s.DateSeparator = separator;
  return s;
}

// The message of the conversion error that fn raises, "" when it raises none.
template <typename Fn>
std::string ConvertErrorOf(Fn fn) {
  // Other kinds of exception are let through and fail the test.
  try {
    fn();
  } catch (const EConvertError& e) {
    return e.what();
  }
  return "";
}

// A fixed clock in 2024 (noon, so the fraction shows wherever it leaks) and the locale settings
// restored after each test.
class DatesTest : public testing::Test {
 protected:
  // Tests that depend on the current year, such as those reading "5/3", can then expect fixed
  // results.
  void SetUp() override { SetClockForTesting(Ymd(2024, 6, 15) + 0.5); }
  void TearDown() override {
    // No value means the real clock again.
    SetClockForTesting(std::nullopt);
    FormatSettings = saved_;
  }

 private:
  // GoogleTest builds a new fixture object for each test, before SetUp and the test's body run, so
  // this copy is taken before a test can change the global settings.
  TFormatSettings saved_ = FormatSettings;
};

// Year 0 can serve as the mark for "not a date" because it is outside the valid range.
struct Reading {
  std::string text;
  int y, m, d;  // y == 0: not a date
};

void ExpectReadings(const std::vector<Reading>& cases, const TFormatSettings& settings) {
  for (const Reading& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\" under " + settings.ShortDateFormat);
    if (c.y == 0) {
      // The message must quote the text exactly as given, with its blanks, not a trimmed form.
      EXPECT_EQ(ConvertErrorOf([&] { StrToDate(c.text, settings); }),
                "'" + c.text + "' is not a valid date");
    } else {
      EXPECT_EQ(StrToDate(c.text, settings), Ymd(c.y, c.m, c.d));
    }
  }
}

using StrToDateTest = DatesTest;

TEST_F(StrToDateTest, ReadsDayMonthYear) {
  // Blanks are allowed around the numbers, tabs are not, and a single separator may follow a
  // complete date. A year of one or two digits falls between 1974 and 2073, from 50 years before
  // the clock's year to 49 after: 74 gives 1974, 73 gives 2073. The number of digits decides, not
  // the value, so "024" is the year 24. Five digits are too many for any part.
  ExpectReadings(
      {
          {"5/3/2024", 2024, 3, 5},
          {"05/03/2024", 2024, 3, 5},
          {" 05 / 03 / 2024 ", 2024, 3, 5},
          {"05/03/2024/", 2024, 3, 5},
          {"05/03/2024 / ", 2024, 3, 5},
          {"0005/03/2024", 2024, 3, 5},
          {"5/3", 2024, 3, 5},
          {"5/3   ", 2024, 3, 5},
          {"5/3/24", 2024, 3, 5},
          {"5/3/74", 1974, 3, 5},
          {"5/3/73", 2073, 3, 5},
          {"5/3/0", 2000, 3, 5},
          {"5/3/024", 24, 3, 5},
          {"5/3/0024", 24, 3, 5},
          {"1/1/0001", 1, 1, 1},
          {"31/12/9999", 9999, 12, 31},
          {"29/02/2024", 2024, 2, 29},
          {"29/02/2000", 2000, 2, 29},
          {"31/02/2024", 0, 0, 0},
          {"29/02/2023", 0, 0, 0},
          {"29/02/1900", 0, 0, 0},
          {"0/3/2024", 0, 0, 0},
          {"5/0/2024", 0, 0, 0},
          {"5/13/2024", 0, 0, 0},
          {"5/3/0000", 0, 0, 0},
          {"5/3/10000", 0, 0, 0},
          {"12345/3/2024", 0, 0, 0},
          {"5-3-2024", 0, 0, 0},
          {"5/3/2024x", 0, 0, 0},
          {"5/3/2024//", 0, 0, 0},
          {"5//3/2024", 0, 0, 0},
          {"5/3/", 0, 0, 0},
          {"5/3/ ", 0, 0, 0},
          {"5", 0, 0, 0},
          {"/3/2024", 0, 0, 0},
          {"+5/3/2024", 0, 0, 0},
          {"\t5/3/2024", 0, 0, 0},
          {"5/3/2024\t", 0, 0, 0},
          {"", 0, 0, 0},
          {"   ", 0, 0, 0},
      },
      Settings("d/m/yyyy", '/'));
}

TEST_F(StrToDateTest, ReadsMonthDayYear) {
  // "13/5/2024" is refused, not turned round into 13 May. Year 99 becomes 1999 because 2099 would
  // lie beyond 2073.
  ExpectReadings(
      {
          {"5/3/2024", 2024, 5, 3},
          {"5/3", 2024, 5, 3},
          {"12/31/99", 1999, 12, 31},
          {"13/5/2024", 0, 0, 0},
          {"5.3.2024", 0, 0, 0},
      },
      Settings("m/d/yy", '/'));
}

TEST_F(StrToDateTest, ReadsYearMonthDayWithItsSeparator) {
  // A two-digit year goes through the same window when it stands first, so 24 is 2024. The
  // separator must be the one from the settings, even where the order is clear.
  ExpectReadings(
      {
          {"2024-03-05", 2024, 3, 5},
          {"24-3-5", 2024, 3, 5},
          {"3-5", 2024, 3, 5},  // two numbers are month and day
          {"2024/03/05", 0, 0, 0},
      },
      Settings("yyyy-mm-dd", '-'));
}

TEST_F(StrToDateTest, TheFirstDateLetterOfThePatternDecidesTheOrder) {
  // The first d, m, y or e in the pattern, in either case, fixes the order and other letters are
  // passed over: "hh dd mm" is day first. With none of them the order is month, day, year. The
  // pattern's own separators do not matter, since "DD.MM.YYYY" still reads "1/2/3" with the
  // separator "/".
  const struct {
    std::string pattern;
    int y, m, d;  // what "1/2/3" reads as
  } cases[] = {
      {"dd/mm/yy", 2003, 2, 1}, {"DD.MM.YYYY", 2003, 2, 1}, {"hh dd mm", 2003, 2, 1},
      {"mm/dd/yy", 2003, 1, 2}, {"M/d/y", 2003, 1, 2},      {"", 2003, 1, 2},
      {"xx", 2003, 1, 2},       {"yyyy-mm-dd", 2001, 2, 3}, {"ee/mm/dd", 2001, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pattern \"" + c.pattern + "\"");
    EXPECT_EQ(StrToDate("1/2/3", Settings(c.pattern, '/')), Ymd(c.y, c.m, c.d));
  }
}

TEST_F(StrToDateTest, TwoDigitYearsAndMissingYearsFollowTheClock) {
  // Under this clock the window runs from 2025 to 2124, so 25 is still 2025 while 24 moves on to
  // 2124. A missing year is the clock's own.
  SetClockForTesting(Ymd(2075, 1, 1));
  const TFormatSettings dmy = Settings("d/m/yyyy", '/');
  EXPECT_EQ(StrToDate("5/3/25", dmy), Ymd(2025, 3, 5));
  EXPECT_EQ(StrToDate("5/3/24", dmy), Ymd(2124, 3, 5));
  EXPECT_EQ(StrToDate("5/3", dmy), Ymd(2075, 3, 5));
}

TEST_F(StrToDateTest, WithoutSettingsUsesTheLocaleSettings) {
  // The form without settings must look at the global at the time of the call, not at a copy taken
  // earlier.
  FormatSettings = Settings("dd.mm.yyyy", '.');
  EXPECT_EQ(StrToDate("5.3.2024"), Ymd(2024, 3, 5));
  EXPECT_NE(ConvertErrorOf([] { StrToDate("5/3/2024"); }), "");
}

using FormatDateTimeTest = DatesTest;

TEST_F(FormatDateTimeTest, WritesTheProgramsPatterns) {
  TFormatSettings s = Settings("dd/mm/yyyy", '/');
  const TDateTime date = Ymd(2024, 3, 5) + 0.99;  // the time of day never shows
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", date, s), "2024-03-05");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", date, s), "05/03/2024");
  EXPECT_EQ(FormatDateTime("d mmmm yyyy", date, s), "5 March 2024");
  // Capital letters in a pattern mean the same as small ones.
  EXPECT_EQ(FormatDateTime("D MMMM YYYY", date, s), "5 March 2024");
  EXPECT_EQ(FormatDateTime("d/m/yy mmm", date, s), "5/3/24 Mar");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", Ymd(2024, 11, 25), s), "25/11/2024");
  EXPECT_EQ(FormatDateTime("d mmmm yyyy", Ymd(2024, 11, 25), s), "25 November 2024");

  // A "/" in a pattern stands for the locale's separator, while "-" is written as it is. That
  // keeps the yyyy-mm-dd text the same under every locale.
  s.DateSeparator = '.';
  // Month names count from 0, so index 2 is March.
  s.LongMonthNames[2] = "marzo";
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", date, s), "2024-03-05");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", date, s), "05.03.2024");
  EXPECT_EQ(FormatDateTime("d mmmm yyyy", date, s), "5 marzo 2024");
}

TEST_F(FormatDateTimeTest, WritesSmallYearsWithFourDigits) {
  const TFormatSettings s;
  // Padding the year keeps month and day at fixed places in the text, which the reading of stored
  // lines by position depends on.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Ymd(24, 3, 5), s), "0024-03-05");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", Ymd(24, 3, 5), s), "05/03/0024");
  EXPECT_EQ(FormatDateTime("d mmmm yyyy", Ymd(1, 1, 1), s), "1 January 0001");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Ymd(9999, 12, 31), s), "9999-12-31");
}

TEST(DateTimeTest, DayCountsAndCalendarDates) {
  // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and earlier dates are negative.
  EXPECT_EQ(YmdToDate(std::chrono::year{1899} / 12 / 30), 0.0);
  EXPECT_EQ(Ymd(1900, 1, 1), 2.0);
  // 2024 is a leap year: one day to 29 February, then five to 5 March.
  EXPECT_EQ(Ymd(2024, 3, 5) - Ymd(2024, 2, 28), 6.0);
  // The two ends of the range, a leap day, and the day before day 0, whose number is -1.
  for (const TDateTime d : {Ymd(1, 1, 1), Ymd(1899, 12, 29), Ymd(2024, 2, 29), Ymd(9999, 12, 31)}) {
    EXPECT_EQ(YmdToDate(DateToYmd(d)), d);
  }
  // The time of day is dropped, not rounded up to the next day.
  EXPECT_EQ(DateToYmd(Ymd(2024, 2, 29) + 0.99), std::chrono::year{2024} / 2 / 29);
  // 2000 is a leap year because it divides by 400; 2100 divides by 100 but not by 400. Years run
  // from 1 to 9999.
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(2100, 2, 29));
  EXPECT_FALSE(IsValidDate(2024, 4, 31));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(10000, 1, 1));
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
}

// The day numbers kept in the sync's state: both ways, and in the dates' order.
TEST(DateTimeTest, DayNumbersBothWays) {
  using std::chrono::year;
  // The number is year * 10000 + month * 100 + day, so 29 February 2024 is 20240229 and the first
  // day of year 1 is 10101. The largest, 99991231, still fits 32 bits.
  const struct {
    year_month_day day;
    std::int32_t number;
  } cases[] = {
      {year{1} / 1 / 1, 10101},         {year{1999} / 12 / 31, 19991231},
      {year{2000} / 1 / 1, 20000101},   {year{2024} / 2 / 29, 20240229},
      {year{2024} / 3 / 5, 20240305},   {year{2024} / 10 / 1, 20241001},
      {year{9999} / 12 / 31, 99991231},
  };
  // The table must stay in date order, since each number is compared with the one before it.
  std::int32_t before = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(DayNumber(c.day), c.number) << c.number;
    EXPECT_EQ(DayOfNumber(c.number), c.day) << c.number;
    EXPECT_LT(before, c.number);
    before = c.number;
  }
}

TEST(DateTimeTest, TheClockSeamFixesTodayAndNow) {
  // 0.75 is 18:00. Now keeps the fraction and Date drops it.
  SetClockForTesting(Ymd(2024, 3, 5) + 0.75);
  EXPECT_EQ(Date(), Ymd(2024, 3, 5));
  EXPECT_EQ(Now(), Ymd(2024, 3, 5) + 0.75);
  SetClockForTesting(std::nullopt);
  // From here the real clock answers, so the checks ask only for a whole day and a plausible time.
  const TDateTime today = Date();
  EXPECT_EQ(today, std::trunc(today));
  EXPECT_GT(Now(), Ymd(2020, 1, 1));
}

// Today comes from the system's clock through the zone rules, for any time the clock can hold:
// also past the year 2262, where a count of nanoseconds since 1970 no longer fits 64 bits.
TEST(DateTimeTest, TodayIsTheLocalDayOfAnyTimeTheClockCanHold) {
  const char* oldZone = std::getenv("TZ");
  // A copy is needed: setenv below may change or free the text that getenv pointed to.
  const std::optional<std::string> savedZone =
      oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
  // The clock's raw time and the zone going in, the local day and hour expected out. The second at
  // 9223372036 with 854775807 ns is the last moment a 64-bit nanosecond count can hold. Kiritimati
  // is 14 hours ahead of UTC, so its last day starts 14 hours early. In Los Angeles, 8 hours
  // behind, it is still 16:00 on that day when UTC has reached the year 10000.
  struct Case {
    const char* zone;
    std::time_t seconds;
    long nanoseconds;
    TDateTime today;
    double hours;
  };
  // 9999-12-31 00:00:00 UTC is 253402214400 s after 1970.
  const Case cases[] = {
      {"UTC", 0, 0, Ymd(1970, 1, 1), 0},
      {"UTC", 1709640000, 0, Ymd(2024, 3, 5), 12},
      {"UTC", 9223372036LL, 854775807, Ymd(2262, 4, 11), 23.8},
      {"UTC", 9223372037LL, 0, Ymd(2262, 4, 11), 23.8},
      {"UTC", 253402214400LL + 43200, 0, Ymd(9999, 12, 31), 12},
      {"UTC", 253402214400LL + 86399, 999999999, Ymd(9999, 12, 31), 23.99},
      {"Pacific/Kiritimati", 253402214400LL - 14 * 3600, 0, Ymd(9999, 12, 31), 0},
      {"America/Los_Angeles", 253402214400LL + 86400, 0, Ymd(9999, 12, 31), 16},
      {"Europe/Madrid", -1, 0, Ymd(1970, 1, 1), 0.99},
      {"UTC", -2209161600LL, 0, Ymd(1899, 12, 30), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.seconds));
    setenv("TZ", c.zone, 1);
    // The C library takes up a changed TZ when told to.
    tzset();
    // This replaces the system's clock below the zone conversion. SetClockForTesting fixes the
    // finished local time and would skip the code under test.
    SetSystemTimeForTesting(timespec{c.seconds, c.nanoseconds});
    EXPECT_EQ(Date(), c.today);
    // The table's hours are rounded, such as 23.8 for 23:47:16, so a difference of up to 0.2 is
    // accepted.
    EXPECT_NEAR((Now() - Date()) * 24, c.hours, 0.2);
  }
  SetSystemTimeForTesting(std::nullopt);
  // A variable that was not set is removed again: an empty TZ would mean UTC and not the machine's
  // own zone.
  if (savedZone)
    setenv("TZ", savedZone->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

using ProgramDateTextsTest = DatesTest;

TEST_F(ProgramDateTextsTest, ReordersTheKeyOfAStoredLine) {
  // The key is cut by position alone: characters 8 and 9, then 5 and 6, then 0 to 3, joined with
  // "/". What stands between them is not looked at, and parts a short line lacks come out empty,
  // so "2024-03" gives "/03/2024". Nothing is checked here; a bad date fails when it is read.
  const struct {
    std::string line, key;
  } cases[] = {
      {"2024-03-05;Dentista", "05/03/2024"},
      {"2024-03-05", "05/03/2024"},
      {"2024x03y05;z", "05/03/2024"},
      {"2024-03-5", "5/03/2024"},
      {"2024-03", "/03/2024"},
      {"2024-0", "/0/2024"},
      {"20", "//20"},
      {"", "//"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReorderedKey(c.line), c.key) << c.line;
}

TEST_F(ProgramDateTextsTest, ReadsTheDateOfAStoredLine) {
  FormatSettings = Settings("dd/mm/yyyy", '/');
  LineDate f = DateOfStoredLine("2024-03-05;Dentista");
  EXPECT_EQ(f.fecha, Ymd(2024, 3, 5));
  EXPECT_EQ(f.visible, "05/03/2024");
  // The visible date is written anew from the date that was read, so a day without its zero still
  // shows as "05".
  f = DateOfStoredLine("2024-03-5");
  EXPECT_EQ(f.fecha, Ymd(2024, 3, 5));
  EXPECT_EQ(f.visible, "05/03/2024");
  // The four digits keep this the year 24; two digits would have been taken as 2024.
  f = DateOfStoredLine("0024-03-05;x");
  EXPECT_EQ(f.fecha, Ymd(24, 3, 5));
  EXPECT_EQ(f.visible, "05/03/0024");

  // The error names the reordered text and not the stored line, so a user sees the date in day,
  // month, year order.
  const struct {
    std::string line, named;
  } bad[] = {
      {"", "//"},
      {"2024-03", "/03/2024"},
      {"2024-02-30;x", "30/02/2024"},
      {"2024-13-05;x", "05/13/2024"},
      {"abcd-ef-gh;x", "gh/ef/abcd"},
  };
  for (const auto& c : bad) {
    EXPECT_EQ(ConvertErrorOf([&] { DateOfStoredLine(c.line); }),
              "'" + c.named + "' is not a valid date")
        << c.line;
  }
}

// What the full reading of a stored line gives: its day and display date, or the error's text.
struct ReadLine {
  std::optional<year_month_day> day;
  std::string visible;
  std::string error;
  // All three fields are compared, so two readings that fail must also fail with the same text.
  bool operator==(const ReadLine&) const = default;
};
// GoogleTest finds this through the argument's type and uses it to show a value when a check
// fails.
void PrintTo(const ReadLine& r, std::ostream* os) {
  if (r.day)
    *os << static_cast<int>(r.day->year()) << "-" << static_cast<unsigned>(r.day->month()) << "-"
        << static_cast<unsigned>(r.day->day()) << " \"" << r.visible << "\"";
  else
    *os << "error \"" << r.error << "\"";
}

// Runs fn and turns a conversion error into a result that can be compared. The result is then
// replaced as a whole, so a day that was filled in before the error does not remain.
template <typename Fn>
ReadLine Reading(Fn fn) {
  ReadLine r;
  try {
    fn(r);
  } catch (const EConvertError& e) {
    r = ReadLine{std::nullopt, "", e.what()};
  }
  return r;
}

// Keys as a file may hold them: mostly digits where the usual key has them, and now and then a
// blank, a letter or another separator anywhere, a line cut short, an invalid date.
std::string RandomKey(std::mt19937& random) {
  // The "0" is there so that a digit can also land where a dash belongs.
  static const std::string odd = " x/.-;0";
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> oddOne(0, static_cast<int>(odd.size()) - 1);
  std::string key;
  for (int i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    // At 4 in 100 per character, about two keys in three keep the usual shape in all ten places.
    if (percent(random) < 4)
      key += odd[oddOne(random)];
    else
      key += dash ? '-' : static_cast<char>('0' + digit(random));
  }
  // Months and days mostly in range, so that many keys are dates.
  if (percent(random) < 70) {
    // The tens digit of the month becomes 0 or 1 and that of the day 0 to 3. Left random, most
    // keys would name no real date.
    key[5] = static_cast<char>('0' + percent(random) % 2);
    key[8] = static_cast<char>('0' + percent(random) % 4);
  }
  // The cut comes after the digits at 5 and 8 were set, as those places may no longer exist, and
  // before the text is added. A short key can then have ";una cita" within its first ten
  // characters.
  if (percent(random) < 5) key.resize(std::uniform_int_distribution<std::size_t>(0, 9)(random));
  if (percent(random) < 60) key += ";una cita";
  return key;
}

TEST_F(ProgramDateTextsTest, TheQuickReadingOfAStoredKeyAgreesWithTheFullOne) {
  // The fixed seed makes a failing key come up again on the next run.
  std::mt19937 random(20240305);
  // The limits of the calendar and near misses of the usual shape, so that these are tried
  // whatever the random keys turn out to be.
  std::vector<std::string> keys = {"2024-03-05", "0001-01-01", "9999-12-31", "0000-01-01",
                                   "2024-02-29", "2023-02-29", "2024-13-01", "2024-00-10",
                                   "2024-01-00", "2024 03 05", "2024-03-5",  " 024-03-05"};
  for (int i = 0; i < 4000; ++i) keys.push_back(RandomKey(random));

  // The short date format changes along with the separator, so both day-first and year-first
  // settings are tried.
  for (const char separator : {'/', '.', '-'}) {
    FormatSettings = Settings(separator == '/'   ? "dd/mm/yyyy"
                              : separator == '.' ? "dd.mm.yyyy"
                                                 : "yyyy-mm-dd",
                              separator);
    int quick = 0;
    for (const std::string& key : keys) {
      SCOPED_TRACE("key \"" + key + "\" with '" + std::string(1, separator) + "'");
      const ReadLine full = Reading([&](ReadLine& r) {
        const LineDate f = DateOfStoredLine(key);
        r.day = DateToYmd(f.fecha);
        r.visible = f.visible;
      });
      // The day and the display text come from two separate calls here, and together they must
      // give what DateOfStoredLine gives in one, errors included.
      const ReadLine store = Reading([&](ReadLine& r) {
        r.day = DayOfStoredLine(key);
        DisplayDateOfStoredLine(key, r.visible);
      });
      ASSERT_EQ(store, full);

      // An empty result only means that the quick way does not apply; the full reading then
      // decides. A value must be the same day the full reading finds.
      const auto fast = DateOfUsualKey(key);
      if (fast) {
        ++quick;
        ASSERT_EQ(fast, full.day);
      }
      // Every usual key of a valid date takes the quick way.
      const bool usual = key.size() >= 10 && key[4] == '-' && key[7] == '-' &&
                         std::all_of(key.begin(), key.begin() + 10, [](char c) {
                           // Without the cast, a byte above 127 could reach isdigit as a negative
                           // number, which is undefined.
                           return c == '-' || std::isdigit(static_cast<unsigned char>(c));
                         });
      if (usual && full.day) {
        ASSERT_TRUE(fast);
      }
    }
    // The random keys hold both kinds in numbers.
    EXPECT_GT(quick, 1000);
    // There are 4012 keys, so both the quick and the slow way must have more than 1000. Otherwise
    // the comparison above would prove little about one of them.
    EXPECT_LT(quick, static_cast<int>(keys.size()) - 1000);
  }
}

TEST_F(ProgramDateTextsTest, WritesTheThreeTexts) {
  FormatSettings = Settings("dd/mm/yyyy", '/');
  // The month's name is set to show that the title uses the locale's names.
  FormatSettings.LongMonthNames[2] = "marzo";
  EXPECT_EQ(KeyOfDate(Ymd(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(DisplayDate(Ymd(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(TitleDate(Ymd(2024, 3, 5)), "5 marzo 2024");
  EXPECT_EQ(KeyOfDate(Ymd(24, 3, 5)), "0024-03-05");
  EXPECT_EQ(DisplayDate(Ymd(24, 3, 5)), "05/03/0024");
}

// Whatever the locale's order and separator, every date the program writes reads back as itself.
TEST_F(ProgramDateTextsTest, DatesReadBackUnderEveryLocale) {
  const TFormatSettings locales[] = {
      Settings("dd/mm/yyyy", '/'), Settings("m/d/yy", '/'),     Settings("yyyy-mm-dd", '-'),
      Settings("dd.mm.yyyy", '.'), Settings("mm-dd-yyyy", '-'), Settings("yyyy.mm.dd", '.'),
      Settings("yyyy/mm/dd", '/'), Settings("m.d.yy", '.'),
  };
  for (const TFormatSettings& locale : locales) {
    SCOPED_TRACE(locale.ShortDateFormat);
    FormatSettings = locale;
    const std::string sep(1, locale.DateSeparator);

    // 25 cannot be a month, so reading this date in the locale's own order would fail under the
    // month-first settings. The visible text stays day, month, year everywhere and takes just the
    // separator from the locale.
    const LineDate f = DateOfStoredLine("2024-12-25;Navidad");
    EXPECT_EQ(f.fecha, Ymd(2024, 12, 25));
    EXPECT_EQ(f.visible, "25" + sep + "12" + sep + "2024");
    // Here both numbers could be months, so a mix-up would pass without an error and give 3 May.
    EXPECT_EQ(DateOfStoredLine("2024-03-05;x").fecha, Ymd(2024, 3, 5));

    for (const TDateTime d :
         {Ymd(2024, 3, 5), Ymd(2024, 12, 31), Ymd(24, 3, 5), Ymd(9999, 1, 13)}) {
      // The key must equal the one written with default settings, so stored lines do not change
      // with the locale.
      EXPECT_EQ(KeyOfDate(d), FormatDateTime("yyyy-mm-dd", d, TFormatSettings{}));
      EXPECT_EQ(ReadDate(DisplayDate(d)), d) << DisplayDate(d);
      EXPECT_EQ(DateOfStoredLine(KeyOfDate(d) + ";x").fecha, d);
    }
    // Day first under every locale, even those that put the month first. The year is that of the
    // fixture's clock.
    EXPECT_EQ(ReadDate("5" + sep + "3"), Ymd(2024, 3, 5));
    EXPECT_EQ(ConvertErrorOf([&] { ReadDate("31" + sep + "04" + sep + "2024"); }),
              "'31" + sep + "04" + sep + "2024' is not a valid date");
  }
}

TEST_F(ProgramDateTextsTest, TodayIsUpcomingAndYesterdayPast) {
  // Late in the day on purpose: a date is the start of its day, so comparing with the time of day
  // would already count today as past.
  SetClockForTesting(Ymd(2024, 3, 5) + 0.9);
  EXPECT_FALSE(IsPast(Ymd(2024, 3, 5)));
  EXPECT_FALSE(IsPast(Ymd(2024, 3, 6)));
  EXPECT_TRUE(IsPast(Ymd(2024, 3, 4)));
  EXPECT_TRUE(IsPast(Ymd(2023, 12, 31)));
  // Today is read afresh at each test.
  SetClockForTesting(Ymd(2024, 3, 6));
  // The same date that was not past above, one day later.
  EXPECT_TRUE(IsPast(Ymd(2024, 3, 5)));
}

}  // namespace
