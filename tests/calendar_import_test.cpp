// SPDX-License-Identifier: MIT
// Imports of events as web calendars, groupware servers, phones and desktop mail programs write
// them: zones named every way, occurrences moved in their zone, the days the clocks change, the
// years far ahead, and recurrences bounded event by event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/CodePage1252.h"

namespace {

using namespace std::chrono;

// Feeds small iCalendar texts to LinesOfCalendar and compares the diary lines that come out,
// together with its counts of unknown zones, undated events and trimmed rules. Calendar and Event
// build the text, and the fixture sets the process zone to Madrid, since times given in other
// zones are turned into the diary's local clock. The fixed date here stands for today, so the
// two-year span for which rules are expanded does not move with the real clock.
constexpr sys_days kToday = sys_days(2025y / June / 2);

class CalendarImportTest : public testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string because setenv may invalidate the pointer getenv returned.
    // No value and an empty value are kept apart, so that TearDown can unset the variable again.
    const char* old = std::getenv("TZ");
    oldZone_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", "Europe/Madrid", 1);
    tzset();
  }
  void TearDown() override {
    if (oldZone_)
      setenv("TZ", oldZone_->c_str(), 1);
    else
      unsetenv("TZ");
    // The C library holds on to the zone it has worked out, so it must be told after the variable
    // changes, here as in SetUp.
    tzset();
  }

 private:
  std::optional<std::string> oldZone_;
};

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//prueba//ES\r\n" + events +
         "END:VCALENDAR\r\n";
}

// Each property must bring its own \r\n, as END:VEVENT follows directly. Two events given the same
// uid form a series and its exception.
std::string Event(const std::string& uid, const std::string& properties) {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\n" + properties + "END:VEVENT\r\n";
}

std::vector<std::string> Ansi(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  // The expected texts are UTF-8 and the imported lines are in code page 1252: "ó" is the bytes C3
  // B3 in one and F3 in the other. The leading :: is needed because this function hides the global
  // one of the same name.
  for (const std::string& line : utf8) out.push_back(::Ansi(line));
  return out;
}

TEST_F(CalendarImportTest, TimesAreReadInTheZoneTheirFileNames) {
  struct Case {
    const char* name;
    std::string events;
    std::vector<std::string> lines;
    // Counts names, not events: two events that share "Hora de Marte" give 1.
    std::size_t unknownZones;
  };
  const std::string master =
      "DTSTART;TZID=Europe/Berlin:20250602T090000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
      "SUMMARY:Reunión\r\n";
  // Lines follow the order of the events in the file, not their dates, so a moved occurrence comes
  // after its series and 9999 before 5000. Berlin shares Madrid's clock, so 09:00 stays, and 07:00
  // UTC in June is that same 09:00. London at 09:00 in June is 08:00 UTC, hence 10:00. New York's
  // first 01:30 is 05:30 UTC, and Madrid, one hour ahead in November, shows 06:30. The alarm's own
  // SUMMARY must not replace the event's.
  const std::vector<Case> cases = {
      {"an occurrence moved, its RECURRENCE-ID in its zone",
       Event("m", master) +
           Event("m",
                 "RECURRENCE-ID;TZID=Europe/Berlin:20250603T090000\r\n"
                 "DTSTART;TZID=Europe/Berlin:20250603T150000\r\nSUMMARY:Reunión\r\n"),
       {"2025-06-02;09:00 Reunión", "2025-06-04;09:00 Reunión", "2025-06-03;15:00 Reunión"},
       0},
      {"an occurrence cancelled, its RECURRENCE-ID in its zone",
       Event("m", master) + Event("m",
                                  "RECURRENCE-ID;TZID=Europe/Berlin:20250603T090000\r\n"
                                  "DTSTART;TZID=Europe/Berlin:20250603T090000\r\n"
                                  "STATUS:CANCELLED\r\n"),
       {"2025-06-02;09:00 Reunión", "2025-06-04;09:00 Reunión"},
       0},
      {"the same in UTC",
       Event("m", master) + Event("m",
                                  "RECURRENCE-ID:20250603T070000Z\r\n"
                                  "DTSTART:20250603T070000Z\r\n"
                                  "STATUS:CANCELLED\r\n"),
       {"2025-06-02;09:00 Reunión", "2025-06-04;09:00 Reunión"},
       0},
      {"a Windows zone name without a VTIMEZONE",
       Event("w", "DTSTART;TZID=GMT Standard Time:20250610T090000\r\nSUMMARY:Londres\r\n"),
       {"2025-06-10;10:00 Londres"},
       0},
      {"a TZID nothing knows: the diary's clock, counted once",
       Event("u1", "DTSTART;TZID=Hora de Marte:20250610T090000\r\nSUMMARY:Marte\r\n") +
           Event("u2", "DTSTART;TZID=Hora de Marte:20250611T090000\r\nSUMMARY:Marte\r\n"),
       {"2025-06-10;09:00 Marte", "2025-06-11;09:00 Marte"},
       1},
      {"RDATE without RRULE keeps DTSTART as the first",
       Event("r",
             "DTSTART;VALUE=DATE:20250603\r\nRDATE;VALUE=DATE:20250610,20250617\r\n"
             "SUMMARY:Riego\r\n"),
       {"2025-06-03;Riego", "2025-06-10;Riego", "2025-06-17;Riego"},
       0},
      {"a time the clocks skip moves on that day only",
       Event("d",
             "DTSTART;TZID=Europe/Madrid:20260327T023000\r\nRRULE:FREQ=DAILY;COUNT=4\r\n"
             "SUMMARY:Pastilla\r\n"),
       {"2026-03-27;02:30 Pastilla", "2026-03-28;02:30 Pastilla", "2026-03-29;03:30 Pastilla",
        "2026-03-30;02:30 Pastilla"},
       0},
      // 01:30 in New York on 2 November 2025 is 05:30 UTC, then 06:30 UTC.
      {"a time the clocks show twice is its first showing",
       Event("o", "DTSTART;TZID=America/New_York:20251102T013000\r\nSUMMARY:Nueva York\r\n"),
       {"2025-11-02;06:30 Nueva York"},
       0},
      {"the years far ahead",
       Event("y1", "DTSTART;VALUE=DATE:99991231\r\nSUMMARY:Fin\r\n") +
           Event("y2", "DTSTART:50000101T100000Z\r\nSUMMARY:Lejos\r\n"),
       {"9999-12-31;Fin", "5000-01-01;11:00 Lejos"},
       0},
      {"blanks around a summary kept as written",
       Event("b",
             "DTSTART;VALUE=DATE:20250610\r\nSUMMARY:  dos\\, blancos  \r\n"
             "BEGIN:VALARM\r\nACTION:DISPLAY\r\nSUMMARY:aviso\r\n"
             "TRIGGER:-PT5M\r\nEND:VALARM\r\n"),
       {"2025-06-10;  dos, blancos  "},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CalendarImport imported = LinesOfCalendar(Calendar(c.events), kToday);
    EXPECT_EQ(imported.Lines(), Ansi(c.lines));
    EXPECT_EQ(imported.unknownZones, c.unknownZones);
    EXPECT_EQ(imported.undated, 0u);
  }
}

// Every start of a rule, in order, at most one a day, over the two years from today.
TEST_F(CalendarImportTest, ARuleMoreFrequentThanDailyGivesOneLineADayAtItsFirstTime) {
  struct Case {
    const char* rule;
    std::vector<std::string> firstLines;
  };
  // The first start of each day is the one kept. Every five hours from 08:00 gives 13:00, 18:00
  // and 23:00, then 04:00 on the 3rd, and 09:00, 14:00 and 19:00 before 00:00 on the 4th. In the
  // last rule BYHOUR=9 allows 3600 starts a day, so its count would last some 76 years and does
  // not end it within the two years.
  const std::vector<Case> cases = {
      {"FREQ=SECONDLY", {"2025-06-02;08:00 X", "2025-06-03;00:00 X", "2025-06-04;00:00 X"}},
      {"FREQ=HOURLY;INTERVAL=5",
       {"2025-06-02;08:00 X", "2025-06-03;04:00 X", "2025-06-04;00:00 X"}},
      // DTSTART is the first occurrence, whatever the rule says.
      {"FREQ=DAILY;BYHOUR=9,17", {"2025-06-02;08:00 X", "2025-06-03;09:00 X"}},
      {"FREQ=MINUTELY;BYHOUR=9,10", {"2025-06-02;08:00 X", "2025-06-03;09:00 X"}},
      // Stepped second by second, this one would hold the import for hours.
      {"FREQ=SECONDLY;BYHOUR=9;COUNT=100000000", {"2025-06-02;08:00 X", "2025-06-03;09:00 X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const CalendarImport imported = LinesOfCalendar(
        Calendar(Event(
            "f", "DTSTART:20250602T080000\r\nRRULE:" + std::string(c.rule) + "\r\nSUMMARY:X\r\n")),
        kToday);
    const std::vector<std::string> lines = imported.Lines();
    // Must stop the test when it fails, because the range below would otherwise run past the end
    // of the lines.
    ASSERT_GE(lines.size(), c.firstLines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.firstLines.size()),
              c.firstLines);
    // One a day, two years of days: 2025-06-02 to 2027-06-01.
    EXPECT_EQ(lines.size(), 730u);
    EXPECT_EQ(lines.back().substr(0, 10), "2027-06-01");
    EXPECT_EQ(imported.trimmed, 1u);
  }
}

TEST_F(CalendarImportTest, EachEventIsBoundedOnItsOwn) {
  // 260 daily rules of 5000 days from 2020 and a rule by the minute since 1990 before an
  // ordinary event: each rule gives its two years, and the event after them is there.
  std::string events = Event("minuto",
                             "DTSTART:19900101T000000\r\nRRULE:FREQ=MINUTELY\r\n"
                             "SUMMARY:Cada minuto\r\n");
  // 5000 days from 1 January 2020 reach into September 2033, so each of these rules covers the
  // whole span and is cut at both ends.
  for (int i = 0; i < 260; ++i)
    events += Event("diaria" + std::to_string(i),
                    "DTSTART;VALUE=DATE:20200101\r\nRRULE:FREQ=DAILY;COUNT=5000\r\nSUMMARY:D" +
                        std::to_string(i) + "\r\n");
  events += Event("suelta", "DTSTART;VALUE=DATE:20250610\r\nSUMMARY:Dentista\r\n");
  const CalendarImport imported = LinesOfCalendar(Calendar(events), kToday);
  ASSERT_EQ(imported.events.size(), 262u);
  EXPECT_EQ(imported.events.front().lines.size(), 730u);
  // Index 0 belongs to the rule by the minute, so the event at i carries the summary D followed by
  // i - 1.
  for (std::size_t i = 1; i <= 260; ++i) {
    ASSERT_EQ(imported.events[i].lines.size(), 730u) << i;
    EXPECT_EQ(imported.events[i].lines.front(), "2025-06-02;D" + std::to_string(i - 1));
  }
  EXPECT_EQ(imported.events.back().lines, std::vector<std::string>{"2025-06-10;Dentista"});
  // One rule by the minute and 260 daily ones were cut; the single appointment was not. The count
  // is of events, not of dropped occurrences.
  EXPECT_EQ(imported.trimmed, 261u);

  // A rule that ends within the two years, one line a day at most, is not cut.
  const CalendarImport whole =
      LinesOfCalendar(Calendar(Event("c",
                                     "DTSTART;VALUE=DATE:20250602\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
                                     "RDATE;VALUE=DATE:20250602\r\nSUMMARY:C\r\n")),
                      kToday);
  // The RDATE repeats the day of DTSTART and must not give a second line for 2 June.
  EXPECT_EQ(whole.Lines(),
            (std::vector<std::string>{"2025-06-02;C", "2025-06-09;C", "2025-06-16;C"}));
  // Merging that repeated day does not count as trimming either.
  EXPECT_EQ(whole.trimmed, 0u);
}

}  // namespace
