// SPDX-License-Identifier: MIT
// The diary as iCalendar: exports read back by libical itself, imports of files shaped as real
// calendar programs write them, each with its lines and counts.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/CodePage1252.h"

namespace {

using namespace std::chrono;

// Every test counts from this day, in Madrid's zone.
constexpr sys_days kToday = sys_days(2025y / June / 2);
constexpr sys_seconds kStamp = sys_days(2025y / June / 1) + hours(12);

class CalendarMapping : public testing::Test {
 protected:
  void SetUp() override {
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
    tzset();
  }

 private:
  std::optional<std::string> oldZone_;
};

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TARVEL_CALENDARS_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
  return {lines.begin(), lines.end()};
}

TEST_F(CalendarMapping, UidsAreStableAndTellIdenticalLinesApart) {
  const std::string line = "2025-06-10;Dentista";
  EXPECT_EQ(AppointmentUid(line, 0), AppointmentUid(line, 0));
  EXPECT_NE(AppointmentUid(line, 0), AppointmentUid(line, 1));
  EXPECT_NE(AppointmentUid(line, 0), AppointmentUid("2025-06-10;dentista", 0));
  // Pinned (sha256 of the line, LF, the number): a UID that changed between versions would make a
  // calendar that took an export see every appointment removed and added again.
  EXPECT_EQ(AppointmentUid(line, 0), "026dd9d5640750f4eda3b7f2c1dfa26a@mitarvel.example.org");
  EXPECT_EQ(OccurrencesOfLines({"a", "b", "a", "a", "b"}),
            (std::vector<std::size_t>{0, 0, 1, 2, 1}));
}

TEST_F(CalendarMapping, AnExportReadsBackThroughLibicalLineForLine) {
  const std::string longText(90, 'x');
  const std::vector<std::string> lines = {
      "2025-06-10;Dentista",
      Ansi("2025-06-10;Médico; luego, farmacia \\ recetas"),
      "2025-06-10;Dentista",
      Ansi("2025-07-01;Año " + std::string(40, 'n') + "ñññññññññññññññññññññ€"),
      "2025-13-40;mes imposible",
      "basura",
      "2025-07-02",
      "2025-07-03;" + longText,
  };
  const CalendarExport exported = CalendarOfLines(Views(lines), kStamp);
  EXPECT_EQ(exported.unreadable, 2u);

  // CR LF after every line, none longer than 75 octets.
  std::size_t at = 0;
  while (at < exported.text.size()) {
    const std::size_t end = exported.text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, 75u) << exported.text.substr(at, end - at);
    at = end + 2;
  }

  icalcomponent* calendar = icalparser_parse_string(exported.text.c_str());
  ASSERT_NE(calendar, nullptr);
  EXPECT_NE(icalcomponent_get_first_property(calendar, ICAL_PRODID_PROPERTY), nullptr);
  std::vector<std::string> summaries;
  std::set<std::string> uids;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
    const icaltimetype start = icalcomponent_get_dtstart(e);
    const icaltimetype end = icalcomponent_get_dtend(e);
    EXPECT_TRUE(start.is_date);
    EXPECT_TRUE(end.is_date);
    EXPECT_EQ(icaltime_as_timet(end) - icaltime_as_timet(start), 86400);
    EXPECT_FALSE(icaltime_is_null_time(icalcomponent_get_dtstamp(e)));
    summaries.emplace_back(icalcomponent_get_summary(e) ? icalcomponent_get_summary(e) : "");
    uids.insert(icalcomponent_get_uid(e));
  }
  icalcomponent_free(calendar);
  EXPECT_EQ(summaries, (std::vector<std::string>{
                           "Dentista",
                           "Médico; luego, farmacia \\ recetas",
                           "Dentista",
                           "Año " + std::string(40, 'n') + "ñññññññññññññññññññññ€",
                           "",
                           longText,
                       }));
  EXPECT_EQ(uids.size(), 6u);
}

// The export's bytes, pinned: escapes, folds of lines longer than two folds, characters of two
// and three octets across a fold, control characters, the first and the last day the diary holds.
TEST_F(CalendarMapping, AnExportIsByteForByteTheGoldenFile) {
  const std::vector<std::string> lines = {
      Ansi("2025-06-10;Médico, luego farmacia, recetas; y \\ al fin, casa"),
      "2025-06-11;" + std::string(70, 'a') + "," + std::string(100, 'b') + "," +
          std::string(30, 'c'),
      Ansi("2025-06-12;" + std::string(63, 'x') + "ñ€" + std::string(70, 'y') + "€€ñ"),
      "2025-06-13;una\rdos\x01tres\x7f\tcuatro",
      Ansi("0001-01-01;Primer día"),
      Ansi("9999-12-31;Último día"),
  };
  const CalendarExport exported = CalendarOfLines(Views(lines), kStamp);
  EXPECT_EQ(exported.text, Fixture("export.ics"));
  EXPECT_EQ(exported.controlCharacters, 2u);
  EXPECT_EQ(exported.unreadable, 0u);
}

TEST_F(CalendarMapping, FilesOfRealProgramsGiveTheirLinesAndCounts) {
  struct Case {
    const char* file;
    std::vector<std::string> lines;  // UTF-8 here, code page 1252 in the result
    std::size_t past, changed, repeated;
  };
  const std::vector<Case> cases = {
      // Its own VTIMEZONE under a name no zone database knows, a folded summary with an escaped
      // comma, a weekly RRULE with COUNT and an EXDATE, a three-day all-day event.
      {"desktop_organizer.ics",
       {"2025-06-10;10:30 Dentista, revisión anual con la doctora Fernández en la clínica del "
        "centro",
        "2025-06-02;18:00 Yoga", "2025-06-16;18:00 Yoga", "2025-06-23;18:00 Yoga",
        "2025-06-15;Congreso en Sevilla", "2025-06-16;Congreso en Sevilla",
        "2025-06-17;Congreso en Sevilla"},
       0,
       0,
       0},
      // UTC times, a TZID the system's zone database knows, a timed span over midnight, a past
      // event, a character code page 1252 lacks, the same event twice.
      {"web_calendar.ics",
       {"2025-06-12;10:00 Reunión de equipo", "2025-07-02;02:00 Llamada a Nueva York",
        "2025-06-15;00:00 Viaje", "2025-06-16;Viaje", "2025-06-20;Café ? con Ana – €5"},
       1,
       1,
       1},
      // LF line ends, a floating time with a DURATION, escaped ";" and ",", a daily rule UNTIL a
      // date, a line break in a summary.
      {"terminal_agenda.ics",
       {"2025-06-20;09:00 Mercado; luego, pan", "2025-06-03;Obras en casa",
        "2025-06-04;Obras en casa", "2025-06-05;Obras en casa"},
       0,
       3,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CalendarImport imported = LinesOfCalendar(Fixture(c.file), kToday);
    std::vector<std::string> expected;
    for (const std::string& line : c.lines) expected.push_back(Ansi(line));
    EXPECT_EQ(imported.Lines(), expected);
    EXPECT_EQ(imported.past, c.past);
    EXPECT_EQ(imported.changedCharacters, c.changed);
    EXPECT_EQ(imported.repeated, c.repeated);
    EXPECT_EQ(imported.undated, 0u);
  }
}

TEST_F(CalendarMapping, ARecurrenceRunsFromTodayForTwoYears) {
  const std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:r\r\n"
      "DTSTART;VALUE=DATE:20000102\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Cumpleaños\r\n"
      "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:s\r\nDTSTART;VALUE=DATE:20000103\r\n"
      "RRULE:FREQ=YEARLY;UNTIL=20010103\r\nSUMMARY:Acabado\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  const CalendarImport imported = LinesOfCalendar(text, sys_days(2025y / January / 2));
  EXPECT_EQ(imported.Lines(), (std::vector<std::string>{Ansi("2025-01-02;Cumpleaños"),
                                                        Ansi("2026-01-02;Cumpleaños")}));
  // A rule whose days are all before today is one past event.
  EXPECT_EQ(imported.past, 1u);
}

TEST_F(CalendarMapping, ADescriptionIsCutAt255Characters) {
  const std::string summary = "é" + std::string(300, 'a');
  const std::string text =
      "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:l\n"
      "DTSTART:20250610T083000\nSUMMARY:" +
      summary + "\nEND:VEVENT\nEND:VCALENDAR\n";
  const std::vector<std::string> lines = LinesOfCalendar(text, kToday).Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "2025-06-10;08:30 \xE9" + std::string(248, 'a'));
  EXPECT_EQ(lines[0].size(), 11u + 255u);
}

TEST_F(CalendarMapping, AnExportImportsBackToTheSameLines) {
  const std::vector<std::string> lines = {"2025-06-02;",
                                          Ansi("2025-06-10;Médico; luego, farmacia \\ recetas"),
                                          "2025-06-10;Dentista",
                                          "2025-06-10;Dentista",
                                          Ansi("2030-12-31;€ \x81 raro"),
                                          "2024-01-01;pasada"};
  const CalendarImport imported =
      LinesOfCalendar(CalendarOfLines(Views(lines), kStamp).text, kToday);
  EXPECT_EQ(imported.Lines(), std::vector<std::string>(lines.begin(), lines.end() - 1));
  EXPECT_EQ(imported.past, 1u);
  EXPECT_EQ(imported.changedCharacters, 0u);
}

TEST_F(CalendarMapping, WhatIsNoWholeCalendarIsRefused) {
  const std::string whole = Fixture("desktop_organizer.ics");
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"empty", ""},
      {"other text", "Lista de la compra\r\npan\r\n"},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"cut before its last line", whole.substr(0, whole.rfind("END:VCALENDAR"))},
      {"no event",
       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"},
      {"a NUL byte", std::string("BEGIN:VCALENDAR\r\n\0\r\nEND:VCALENDAR\r\n", 36)},
  };
  for (const auto& [name, text] : bad) {
    SCOPED_TRACE(name);
    EXPECT_THROW(LinesOfCalendar(text, kToday), CalendarError);
  }
}

}  // namespace
