// SPDX-License-Identifier: MIT
// An organizer's invitation, its updates and its cancellation, imported one after another into a
// diary: each update replaces what the earlier version gave, an older one changes nothing, a
// cancellation takes out what it names, and the diary's own lines and file format stay as they
// were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "icalendar/DiaryImport.h"
#include "icalendar/ImportLedger.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"
#include "support/BookFixture.h"

namespace {

using namespace std::chrono;

// Each test imports calendars one after another into the same diary and checks two results: the
// Spanish counts line that Import returns and the exact bytes of Calendario.ddt. Event gives every
// version the same UID, so the importer can tie an update or a cancellation to the earlier
// invitation, and SEQUENCE tells which version is newer. Imports build on what the earlier ones
// left, so their order within a test matters.
class InvitationUpdatesTest : public BookTest {
 protected:
  // Imports the calendar as --import does; the counts line it gives.
  std::string Import(const std::string& method, const std::string& events) {
    // An empty method leaves the METHOD line out altogether rather than writing it without a
    // value.
    const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//prueba//ES\r\n" +
                             (method.empty() ? "" : "METHOD:" + method + "\r\n") + events +
                             "END:VCALENDAR\r\n";
    std::string loadError;
    const ImportCounts counts =
        ImportIntoDiary(LinesOfCalendar(text, sys_days(DateToYmd(Date()))), loadError);
    // EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns a string.
    EXPECT_EQ(loadError, "");
    return CountsLine(counts);
  }

  // The properties are pasted in as they are, so each one must bring its own CRLF or it would run
  // into SUMMARY.
  static std::string Event(const std::string& sequence, const std::string& properties) {
    return "BEGIN:VEVENT\r\nUID:reunion-7@correo.example.org\r\nSEQUENCE:" + sequence + "\r\n" +
           properties + "SUMMARY:Reunión\r\nEND:VEVENT\r\n";
  }
};

TEST_F(InvitationUpdatesTest, AnUpdateReplacesItsLinesAndACancellationTakesThemOut) {
  WriteFileBytes("Calendario.ddt", "2024-03-10;Dentista\r\n");
  struct Step {
    const char* name;
    std::string method, events, counts, diary;
  };
  // The steps are cumulative. Version 1 moves the line from the 10th to the 11th, counting one
  // added and one replaced; version 0 arriving late then counts as already there, though its line
  // is gone. The cancellation names the 10th yet removes the line of the 11th, so it goes by the
  // UID and not by the day. Its count is printed even at 0.
  const std::vector<Step> steps = {
      {"the invitation", "REQUEST", Event("0", "DTSTART:20240310T100000\r\n"),
       "Añadidas: 1; ya estaban: 0; pasadas: 0; caracteres cambiados: 0.",
       "2024-03-10;10:00 Reunión\r\n2024-03-10;Dentista\r\n"},
      {"the same again", "REQUEST", Event("0", "DTSTART:20240310T100000\r\n"),
       "Añadidas: 0; ya estaban: 1; pasadas: 0; caracteres cambiados: 0.",
       "2024-03-10;10:00 Reunión\r\n2024-03-10;Dentista\r\n"},
      {"moved a day on", "REQUEST", Event("1", "DTSTART:20240311T110000\r\n"),
       "Añadidas: 1; ya estaban: 0; pasadas: 0; caracteres cambiados: 0; sustituidas: 1.",
       "2024-03-10;Dentista\r\n2024-03-11;11:00 Reunión\r\n"},
      {"the first version, late", "REQUEST", Event("0", "DTSTART:20240310T100000\r\n"),
       "Añadidas: 0; ya estaban: 1; pasadas: 0; caracteres cambiados: 0.",
       "2024-03-10;Dentista\r\n2024-03-11;11:00 Reunión\r\n"},
      {"cancelled, the message naming its first day", "CANCEL",
       Event("2", "DTSTART:20240310T100000\r\nSTATUS:CANCELLED\r\n"),
       "Añadidas: 0; ya estaban: 0; pasadas: 0; caracteres cambiados: 0; anuladas: 1.",
       "2024-03-10;Dentista\r\n"},
      {"cancelled again", "CANCEL", Event("2", "DTSTART:20240310T100000\r\nSTATUS:CANCELLED\r\n"),
       "Añadidas: 0; ya estaban: 0; pasadas: 0; caracteres cambiados: 0; anuladas: 0.",
       "2024-03-10;Dentista\r\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(Import(step.method, step.events), step.counts);
    // Comparing bytes also covers the order of the lines, their CRLF endings and the one-byte ó.
    EXPECT_EQ(ReadFileBytes("Calendario.ddt"), Ansi(step.diary));
  }
  // The record is the user's alone.
  struct stat status {};
  ASSERT_EQ(::stat(ImportLedger::FileOfCurrentFolder().c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(InvitationUpdatesTest, ACancelledOccurrenceTakesOutItsDayOnly) {
  // Three days from the 11th: the 11th, 12th and 13th.
  const std::string series = Event("0", "DTSTART:20240311T090000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n");
  EXPECT_EQ(Import("REQUEST", series),
            "Añadidas: 3; ya estaban: 0; pasadas: 0; caracteres cambiados: 0.");
  // RECURRENCE-ID picks the 12th out of the series. There is no SUMMARY, so the line has to be
  // found without its title.
  const std::string one =
      "BEGIN:VEVENT\r\nUID:reunion-7@correo.example.org\r\nSEQUENCE:1\r\n"
      "RECURRENCE-ID:20240312T090000\r\nDTSTART:20240312T090000\r\nSTATUS:CANCELLED\r\n"
      "END:VEVENT\r\n";
  EXPECT_EQ(Import("CANCEL", one),
            "Añadidas: 0; ya estaban: 0; pasadas: 0; caracteres cambiados: 0; anuladas: 1.");
  EXPECT_EQ(ReadFileBytes("Calendario.ddt"),
            Ansi("2024-03-11;09:00 Reunión\r\n2024-03-13;09:00 Reunión\r\n"));
}

TEST_F(InvitationUpdatesTest, ACancellationLeavesTheUsersOwnLine) {
  // The very line the invitation would give, but written before any import.
  WriteFileBytes("Calendario.ddt", Ansi("2024-03-10;10:00 Reunión\r\n"));
  EXPECT_EQ(Import("REQUEST", Event("0", "DTSTART:20240310T100000\r\n")),
            "Añadidas: 0; ya estaban: 1; pasadas: 0; caracteres cambiados: 0.");
  // Although the UID matches and the version is newer, nothing is taken out: a line the import
  // only found there does not count as its own.
  EXPECT_EQ(Import("CANCEL", Event("1", "DTSTART:20240310T100000\r\nSTATUS:CANCELLED\r\n")),
            "Añadidas: 0; ya estaban: 0; pasadas: 0; caracteres cambiados: 0; anuladas: 0.");
  EXPECT_EQ(ReadFileBytes("Calendario.ddt"), Ansi("2024-03-10;10:00 Reunión\r\n"));
}

TEST_F(InvitationUpdatesTest, ARecordThatCannotBeReadIsSaidAndKept) {
  const std::string record = ImportLedger::FileOfCurrentFolder();
  // Reading a folder as a file fails for any user, root included, whom permission bits would not
  // stop.
  std::filesystem::create_directories(record);  // a folder where the record would be
  const std::string counts = Import("REQUEST", Event("0", "DTSTART:20240310T100000\r\n"));
  // Searched for in parts, because the warning comes in the same text as the counts.
  EXPECT_NE(counts.find("Añadidas: 1;"), std::string::npos) << counts;
  EXPECT_NE(counts.find("Aviso: no se puede leer el registro de importaciones"), std::string::npos)
      << counts;
  // The import must not put a new record in place of one it could not read, and the appointment
  // still reaches the diary.
  EXPECT_TRUE(std::filesystem::is_directory(record));
  EXPECT_EQ(ReadFileBytes("Calendario.ddt"), Ansi("2024-03-10;10:00 Reunión\r\n"));
}

}  // namespace
