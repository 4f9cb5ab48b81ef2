// SPDX-License-Identifier: MIT
// What the notification of a day says, from the upcoming list as a load or the window leaves it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"
#include "reminders/ReminderText.h"
#include "support/BookFixture.h"

namespace {

// Today is 5 March 2024 (the book fixture's clock).
class ReminderTextTest : public BookTest {
 protected:
  // Clearing first makes each call start from nothing, so one test can call it several times. The
  // lines may come in any order, as the list sorts them, and Ansi turns them from UTF-8 into the
  // code page the list holds.
  std::optional<ReminderText> For(const Texts& utf8Lines) {
    upcoming.Clear();
    for (const std::string& line : utf8Lines) upcoming.Add(Ansi(line));
    return ReminderTextFor(upcoming, Date());
  }
  TStrings upcoming{kAppointmentOrder};
};

struct Case {
  const char* what;
  // In the order they are added, which need not be the order the body shows.
  Texts lines;
  const char* summary;
  const char* body;
};

// The summary counts today's appointments, or tomorrow's when today has none. Tomorrow gets its
// own heading inside the body just when today has something: one today and two tomorrow give "Hoy:
// 1 cita" above and "Mañana: 2 citas" within.
TEST_F(ReminderTextTest, SaysHowManyTodayAndListsTodayThenTomorrow) {
  // The case with a NUL passes its length, as the string would otherwise end there: 11 bytes of
  // date and semicolon, 5 of "antes", the NUL, and 8 of "después", whose é takes two bytes in
  // UTF-8, make 25.
  const Case cases[] = {
      {"one today", {"2024-03-05;Dentista"}, "Hoy: 1 cita", "Dentista"},
      {"several today, in the list's order",
       {"2024-03-05;Médico", "2024-03-05;comprar pan", "2024-03-05;Dentista"},
       "Hoy: 3 citas",
       "comprar pan\nDentista\nMédico"},
      {"tomorrow alone heads it", {"2024-03-06;Cine"}, "Mañana: 1 cita", "Cine"},
      {"today and several tomorrow",
       {"2024-03-06;Cine", "2024-03-05;Dentista", "2024-03-06;Año nuevo chino"},
       "Hoy: 1 cita",
       "Dentista\n\nMañana: 2 citas\nAño nuevo chino\nCine"},
      {"other days are left out, earlier ones too (a window past midnight)",
       {"2024-03-04;Ayer", "2024-03-05;Hoy", "2024-03-07;Pasado mañana", "2025-03-05;Otro año"},
       "Hoy: 1 cita",
       "Hoy"},
      {"a key with blanks is the same day",
       {"2024-03- 5;Con blancos"},
       "Hoy: 1 cita",
       "Con blancos"},
      {"a key alone", {"2024-03-05"}, "Hoy: 1 cita", "(sin descripción)"},
      {"a description with ; is whole", {"2024-03-05;uno; dos"}, "Hoy: 1 cita", "uno; dos"},
      {"a NUL is shown, and what follows it",
       {std::string("2024-03-05;antes\0después", 25)},
       "Hoy: 1 cita",
       "antes\u2400después"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ReminderText> text = For(c.lines);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->summary.toStdString(), c.summary);
    EXPECT_EQ(text->Body(false).toStdString(), c.body);
  }
}

// An empty optional, not a text that counts zero, both for an empty list and for one that holds
// just other days.
TEST_F(ReminderTextTest, NothingTodayOrTomorrowIsNoNotification) {
  EXPECT_FALSE(For({}));
  EXPECT_FALSE(For({"2024-03-04;Ayer", "2024-03-07;Pasado mañana"}));
}

TEST_F(ReminderTextTest, LongDescriptionsAndLongDaysAreCut) {
  const std::string longest(255, 'x');
  const std::optional<ReminderText> text = For({"2024-03-05;" + longest + "tail"});
  ASSERT_TRUE(text);
  const QString line = text->Body(false);
  // The ellipsis counts towards the limit, so one character fewer of the description is kept.
  EXPECT_EQ(line.size(), kReminderLineLength);
  EXPECT_EQ(line, QString(kReminderLineLength - 1, 'x') + QChar(0x2026));

  Texts many;
  for (int i = 0; i < kReminderLinesPerDay + 3; ++i)
    many.push_back("2024-03-05;cita " + std::to_string(i));
  const QStringList lines = For(many)->Body(false).split('\n');
  // The summary counts the whole day, also what the body leaves out.
  EXPECT_EQ(For(many)->summary, QString("Hoy: %1 citas").arg(kReminderLinesPerDay + 3));
  // One line more than the limit: the last tells how many were left out.
  ASSERT_EQ(lines.size(), kReminderLinesPerDay + 1);
  EXPECT_EQ(lines.last(), "… y 3 más");
}

// At exactly each limit nothing is cut and no "… y 0 más" is added; one past it, it is.
TEST_F(ReminderTextTest, AtExactlyTheLimitsNothingIsCut) {
  const std::string fits(kReminderLineLength, 'x');
  EXPECT_EQ(For({"2024-03-05;" + fits})->Body(false).toStdString(), fits);
  EXPECT_EQ(For({"2024-03-05;" + fits + "y"})->Body(false),
            QString(kReminderLineLength - 1, 'x') + QChar(0x2026));

  // As many as a part shows, today and tomorrow, from the window's list and from the diary.
  Texts full;
  std::string file;
  for (int i = 0; i < kReminderLinesPerDay; ++i)
    for (const char* day : {"2024-03-05;hoy ", "2024-03-06;mañana "}) {
      // The same line goes to the list and to the file, so both ways of making the text must give
      // one result.
      full.push_back(day + std::to_string(i));
      file += Ansi(full.back()) + "\r\n";
    }
  WriteFileBytes("Calendario.ddt", file);
  QStringList expected;
  for (int i = 0; i < kReminderLinesPerDay; ++i) expected << QString("hoy %1").arg(i);
  // The empty entry becomes the blank line between today's part and tomorrow's heading.
  expected << QString() << QString("Mañana: %1 citas").arg(kReminderLinesPerDay);
  for (int i = 0; i < kReminderLinesPerDay; ++i) expected << QString("mañana %1").arg(i);
  for (const std::optional<ReminderText>& text :
       {For(full), ReminderTextFor(ReadDiaryDigest(Date()))}) {
    ASSERT_TRUE(text);
    EXPECT_EQ(text->summary, QString("Hoy: %1 citas").arg(kReminderLinesPerDay));
    EXPECT_EQ(text->Body(false), expected.join('\n'));
  }

  // A letter sorts after the digits, so this line comes last and is the one cut.
  full.push_back("2024-03-06;mañana otra");
  EXPECT_TRUE(For(full)->Body(false).endsWith(
      QString("mañana %1\n… y 1 más").arg(kReminderLinesPerDay - 1)));
}

TEST_F(ReminderTextTest, MarkupIsEscapedOnlyForAServerThatReadsIt) {
  const std::optional<ReminderText> text = For({"2024-03-05;<b>Pan & vino</b>"});
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Body(false), "<b>Pan & vino</b>");
  EXPECT_EQ(text->Body(true), "&lt;b&gt;Pan &amp; vino&lt;/b&gt;");
}

// The diary read as a stream: only what is shown is kept, whatever the order of the file.
TEST_F(ReminderTextTest, TheDiaryIsReadAsAStreamAndUnreadableLinesAreCounted) {
  std::string file;
  // Written backwards, so the lines to keep are read last. Starting at 100 gives every number
  // three digits, and text order is then number order.
  for (int i = 40; i >= 0; --i) file += "2024-03-05;cita " + std::to_string(100 + i) + "\r\n";
  file += "no es una fecha\r\n2024-03-04;Ayer\r\n2024-03-06;10:30 Dentista\r\n";
  // The literal is split after \x1a because the digits that follow would be read as part of the
  // escape. That byte ends the text, so the line after it is not counted.
  file +=
      "2024-13-45;mes trece\r\n2024-03-05;09:05 Café\r\n\x1a"
      "2024-03-05;tras el fin\r\n";
  WriteFileBytes("Calendario.ddt", Ansi(file));
  const DiaryDigest digest = ReadDiaryDigest(Date());
  // The 41 of the loop and the one at 09:05.
  EXPECT_EQ(digest.today.count, 42u);
  EXPECT_EQ(digest.today.first.size(), kDigestLinesPerDay);
  EXPECT_EQ(digest.today.first.front(), Ansi("2024-03-05;09:05 Café"));
  // 09:05 sorts ahead of the "cita" lines, so 100 to 103 fill the other places.
  EXPECT_EQ(digest.today.first.back(), "2024-03-05;cita 103");
  // The line with no date and the one with month 13; yesterday's is readable and merely left out.
  EXPECT_EQ(digest.unreadable, 2u);
  // Timed lines of both days, in the file's order: tomorrow's 10:30 was read before today's 09:05.
  ASSERT_EQ(digest.timed.size(), 2u);
  EXPECT_EQ(digest.timed[0].time, std::chrono::minutes(10 * 60 + 30));
  EXPECT_EQ(digest.timed[1].line, Ansi("2024-03-05;09:05 Café"));

  const std::optional<ReminderText> text = ReminderTextFor(digest);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->summary, "Hoy: 42 citas");
  const QStringList lines = text->Body(false).split('\n');
  // The index just past the shown lines: 42 less the 5 shown leaves 37.
  EXPECT_EQ(lines[kReminderLinesPerDay], "… y 37 más");
  EXPECT_EQ(lines.mid(lines.size() - 4).join('|'),
            "Mañana: 1 cita|10:30 Dentista||2 líneas sin fecha legible");

  // Only unreadable lines: still said.
  WriteFileBytes("Calendario.ddt", "basura\r\n");
  const std::optional<ReminderText> only = ReminderTextFor(ReadDiaryDigest(Date()));
  ASSERT_TRUE(only);
  EXPECT_EQ(only->Body(false), "1 línea sin fecha legible");
}

// The result is in minutes since midnight, 10:30 being 10 * 60 + 30 = 630, and -1 means no time.
// The blank may be missing when the description ends there, as in "23:59".
TEST_F(ReminderTextTest, ATimeOfDayIsTwoDigitsColonTwoDigitsThenABlank) {
  const std::pair<const char*, int> cases[] = {
      {"10:30 Dentista", 630}, {"00:00 Año nuevo", 0}, {"23:59", 1439},       {"9:30 corto", -1},
      {"24:00 no", -1},        {"10:60 no", -1},       {"10:30Dentista", -1}, {"", -1},
  };
  for (const auto& [description, minutes] : cases)
    EXPECT_EQ(TimeOfDescription(description), minutes) << description;
}

// The failure is thrown, so it can't pass for a diary with nothing in it.
TEST_F(ReminderTextTest, AFolderInPlaceOfTheDiaryIsAnError) {
  std::filesystem::create_directory("Calendario.ddt");
  EXPECT_THROW(ReadDiaryDigest(Date()), EInOutError);
}

}  // namespace
