// SPDX-License-Identifier: MIT
// The shown lists keep only the display dates and read the descriptions where the hidden lists
// keep them: through every change the program makes, each shown list must hold, line for line,
// the display line of each hidden line, as copies made from the hidden lines give them.
#include <random>
#include <string>
#include <vector>

#include "book/AppointmentStore.h"
#include "book/DateTexts.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FormatSettings.h"
#include "support/BookFixture.h"
#include "support/ErrorOf.h"

namespace {

// The display lines of a hidden list, each made whole from its stored line.
Texts DisplayLinesOf(const TStrings& hidden) {
  Texts lines;
  std::string date;
  for (int i = 0; i < hidden.Count(); ++i) {
    const std::string_view stored = hidden.Get(i);
    DisplayDateOfStoredLine(stored, date);
    lines.push_back(date + " " + std::string(DescriptionOfLine(stored)));
  }
  return lines;
}

// A file of upcoming and past lines in random order, some accented, some long.
std::string RandomFile(int lines, unsigned seed) {
  std::mt19937 random(seed);
  std::string file;
  for (int i = 0; i < lines; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "20%02u-%02u-%02u;", static_cast<unsigned>(23 + random() % 4),
                  static_cast<unsigned>(1 + random() % 12),
                  static_cast<unsigned>(1 + random() % 28));
    file += key;
    file += random() % 3 == 0 ? "M\xE9"
                                "dico "
                              : "cita con una descripcion de las corrientes ";
    file += std::to_string(random());
    if (random() % 40 == 0) file += std::string(300, 'l');
    file += "\r\n";
  }
  return file;
}

class ShownLinesTest : public AppointmentsTest {
 protected:
  void ExpectLineForLine(const char* step) {
    SCOPED_TRACE(step);
    EXPECT_TRUE(LinesOf(shownUpcoming) == DisplayLinesOf(upcoming));
    EXPECT_TRUE(LinesOf(shownPast) == DisplayLinesOf(past));
    EXPECT_EQ(shownUpcoming.ByteCount(), [&] {
      std::size_t bytes = 0;
      for (const std::string& line : DisplayLinesOf(upcoming)) bytes += line.size();
      return bytes;
    }());
  }

  AppointmentsBase base;
};

TEST_F(ShownLinesTest, FollowTheHiddenListsThroughEveryChange) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"small, with past lines", "2024-03-20;b\r\n2024-03-01;vieja\r\n2024-03-07;a\r\n"},
      {"short lines and an unread part", "2024-03-07\r\n2024-03-08;\r\nmal\r\n2024-03-09;c\r\n"},
      {"a large file in random order", RandomFile(250000, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(kAppointmentsFile, c.file);
    ErrorOf([&] { CargarCitas(Listas(), kept, base); });
    ExpectLineForLine("load");

    const int added = upcoming.Add("2024-03-10;nueva");
    EXPECT_FALSE(GuardarCitas(Listas(), kept, base));
    ErrorOf([&] { ReloadAfterAddition(Listas(), kept, base, added); });
    ExpectLineForLine("addition");

    const int deleted = upcoming.Count() / 2;
    shownUpcoming.Delete(deleted);
    upcoming.Delete(deleted);
    ExpectLineForLine("deletion");

    // Another program adds two lines and takes out the window's first: the write merges.
    std::string outside = ReadFileBytes(kAppointmentsFile);
    outside =
        outside.substr(outside.find('\n') + 1) + "2024-03-12;de fuera\r\n2023-01-01;vieja\r\n";
    ChangeFileOutside(kAppointmentsFile, outside);
    EXPECT_TRUE(GuardarCitas(Listas(), kept, base));
    ExpectLineForLine("merge");

    // Other date settings: the shown lines are made again.
    FormatSettings.ShortDateFormat = "yyyy.mm.dd";
    FormatSettings.DateSeparator = '.';
    RebuildShownLists(Listas());
    ExpectLineForLine("settings changed");
    FormatSettings = SpanishFormatSettings();

    // A day later some lines are past; the reload reads the file again.
    SetClockForTesting(EncodeDate(2024, 3, 11) + 0.5);
    ErrorOf([&] { CargarCitas(Listas(), kept, base); });
    ExpectLineForLine("reload a day later");
    SetClockForTesting(EncodeDate(2024, 3, 5) + 0.5);

    // The hidden lists cleared: the shown ones keep what they showed until made again.
    const Texts shown = LinesOf(shownUpcoming), shownPastBefore = LinesOf(shownPast);
    upcoming.Clear();
    past.Clear();
    EXPECT_TRUE(LinesOf(shownUpcoming) == shown);
    EXPECT_TRUE(LinesOf(shownPast) == shownPastBefore);
    RebuildShownLists(Listas());
    EXPECT_EQ(shownUpcoming.Count(), 0);
  }
}

}  // namespace
