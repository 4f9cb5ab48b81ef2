// SPDX-License-Identifier: MIT
// The window's creation taking what start-up read of its files on a thread of its own: it must
// leave exactly what the window's own loads leave (lists, notes, position, kept parts, records of
// the files, the files themselves) and show the same boxes at the same steps, which is the answer
// here.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/AppointmentStore.h"
#include "book/DiaryReadAhead.h"
#include "book/FileBase.h"
#include "book/NotesFile.h"
#include "book/PositionFile.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/TextFile.h"
#include "support/MainWindowFixture.h"
#include "ui/TarvelFiles.h"

namespace {

// Everything a window's creation leaves behind.
struct Outcome {
  std::vector<std::string> messages;
  int top = 0, left = 0;
  std::string notes;
  std::vector<std::string> upcoming, past, shownUpcoming, shownPast;
  struct Kept {
    bool active = false, held = false;
    std::uint64_t offset = 0;
    std::optional<std::string> bytes;
    bool operator==(const Kept&) const = default;
  } keptAppointments, keptNotes;
  // What is remembered of each file: whether it is the file as it is now, and what it held.
  bool appointmentsBaseKnown = false, appointmentsBaseIsTheFile = false;
  LineHashes appointmentsBaseLines;
  bool notesBaseKnown = false, notesBaseIsTheFile = false;
  std::string notesBaseText;
  std::optional<std::string> appointmentsFile, notesFile, positionFile;

  bool operator==(const Outcome&) const = default;
};

Outcome::Kept KeptOf(const KeptPart& k) {
  return {k.active, k.held, k.offset, k.bytes};
}

std::optional<std::string> FileOrNothing(const std::string& name) {
  if (!FileExists(name)) return std::nullopt;
  return ReadFileBytes(name);
}

struct Fault {
  FileOp op;
  int err;
  int nth;
};

struct Case {
  const char* name;
  std::optional<std::string> appointments, notes, position;  // nullopt: no such file
  std::optional<Fault> fault = std::nullopt;
};

// Many upcoming lines in random order, more than one read of the file takes.
std::string LargeRandomFile() {
  std::string file;
  unsigned seed = 11;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int i = 0; i < 6000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "20%02u-%02u-%02u;cita %u\r\n", 24 + next() % 10,
                  1 + next() % 12, 1 + next() % 28, next());
    file += line;
  }
  return file;
}

// Larger than what start-up reads ahead (16 MiB): the window reads it itself.
std::string TooLargeToReadAhead() {
  std::string file;
  const std::string line = "2030-01-01;" + std::string(50, 'x') + "\r\n";
  while (file.size() <= (17u << 20)) file += line;
  return file + "2029-12-31;antes\r\n";
}

class ReadAheadTest : public MainWindowTest {
 protected:
  // The settings the application sets while the reading runs: they differ from the defaults in
  // every date text the lists show.
  static TFormatSettings SettingsOfTheRun() {
    TFormatSettings s = SpanishFormatSettings();
    s.DateSeparator = '.';
    return s;
  }

  // A new window's creation on the case's files, its loads reading them itself or taking what
  // a reading begun before the settings were set left; with collatorFirst, the reading is told
  // of the collator's locale before the rest of the settings are set, as at a real start.
  Outcome Run(const Case& c, bool readAhead, bool collatorFirst = false) {
    window.reset();
    messages.clear();
    for (const auto& [name, bytes] :
         {std::pair{kAppointmentsFile, c.appointments}, std::pair{kNotesFile, c.notes},
          std::pair{kPositionFile, c.position}}) {
      std::remove(name);
      if (bytes) WriteFileBytes(name, *bytes);
    }
    if (c.fault) FailFileOperation(c.fault->op, c.fault->err, c.fault->nth);
    std::unique_ptr<DiaryReadAhead> reading;
    if (readAhead) {
      FormatSettings = TFormatSettings{};
      SetCollationLocale("en_US");
      reading = std::make_unique<DiaryReadAhead>();
    }
    SetCollationLocale("es_ES");
    if (reading && collatorFirst) reading->CollationLocaleReady();
    FormatSettings = SettingsOfTheRun();
    if (reading) reading->SettingsReady();
    window = std::make_unique<TfrmTarvel>();
    frmTarvel = window.get();
    UseDiaryReadAhead(reading.get());
    window->FormCreate(window.get());
    UseDiaryReadAhead(nullptr);
    ClearFileFaults();

    Outcome out;
    out.messages = MessageTexts();
    out.top = window->Top();
    out.left = window->Left();
    out.notes = window->mmoNotas.Text();
    out.upcoming = Lines(window->lstCalendarioOculto);
    out.past = Lines(window->LstCalendarioViejoOculto);
    out.shownUpcoming = Lines(window->lstCalendario);
    out.shownPast = Lines(window->lstCalendarioViejo);
    out.keptAppointments = KeptOf(window->partesNoLeidas.citas);
    out.keptNotes = KeptOf(window->partesNoLeidas.notas);
    const FileBases& bases = window->basesDeArchivos;
    out.appointmentsBaseKnown = bases.citas.known;
    out.appointmentsBaseIsTheFile = bases.citas.stamp == StampOfFile(kAppointmentsFile);
    out.appointmentsBaseLines = bases.citas.lines;
    out.notesBaseKnown = bases.notas.known;
    out.notesBaseIsTheFile = bases.notas.stamp == StampOfFile(kNotesFile);
    out.notesBaseText = bases.notas.text;
    out.appointmentsFile = FileOrNothing(kAppointmentsFile);
    out.notesFile = FileOrNothing(kNotesFile);
    out.positionFile = FileOrNothing(kPositionFile);
    return out;
  }
};

TEST_F(ReadAheadTest, LeavesWhatTheWindowsOwnLoadsLeave) {
  const std::string large = LargeRandomFile();
  const std::vector<Case> cases = {
      {"random order", "2024-03-20;b\r\n2024-03-07;a\r\n2024-04-01;c\r\n2024-03-07;0\r\n",
       "Nota\r\n", "200\r\n300\r\n"},
      {"sorted", "2024-03-07;a\r\n2024-03-20;b\r\n2024-04-01;c\r\n", "", "10\r\n20\r\n"},
      {"accented, one day",
       "2024-03-07;M\xE9"
       "dico\r\n2024-03-07;comprar pan\r\n2024-03-07;Dentista\r\n2024-03-07;\xC1rbol\r\n",
       "\xE1rbol\r\nsin fin", "100\r\n100\r\n"},
      {"past lines: the box",
       "2024-03-01;vieja\r\n2024-03-08;x\r\n2024-02-01;otra vieja\r\n2024-03-05;hoy\r\n",
       std::nullopt, "100\r\n100\r\n"},
      {"keys of other forms, read with the settings",
       "2024x03y06;otra forma\r\n2024- 3- 9;blancos\r\n2024-03-01;vieja\r\n", "n\r\n",
       "100\r\n100\r\n"},
      {"a bad line: the rest kept", "2024-03-07;a\r\nmal\r\n2024-03-09;b\r\n", "n\r\n",
       "100\r\n100\r\n"},
      {"a byte 26 at a line start",
       "2024-03-07;a\r\n\x1A"
       "2024-03-09;b\r\n",
       "n\r\n\x1Aresto", "100\r\n100\r\n"},
      {"a read that fails: the rest kept", large, "n\r\n", "100\r\n100\r\n",
       Fault{FileOp::Read, EIO, 6}},
      {"no files: a first start", std::nullopt, std::nullopt, std::nullopt},
      {"appointments that cannot be opened", large, "n\r\n", "100\r\n100\r\n",
       Fault{FileOp::Open, EACCES, 3}},
      {"notes that cannot be opened", "2024-03-07;a\r\n", "n\r\n", "100\r\n100\r\n",
       Fault{FileOp::Open, EACCES, 2}},
      {"a bad position", "2024-03-07;a\r\n", "n\r\n", "12\r\nx\r\n"},
      {"a large file in random order", large, "n\r\n", "100\r\n100\r\n"},
      {"a file the window reads itself", TooLargeToReadAhead(), "n\r\n", "100\r\n100\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome plain = Run(c, false);
    for (const bool collatorFirst : {false, true}) {
      SCOPED_TRACE(collatorFirst ? "the collator's locale first" : "all settings at once");
      const Outcome ahead = Run(c, true, collatorFirst);
      EXPECT_EQ(ahead.messages, plain.messages);
      EXPECT_EQ(ahead.upcoming, plain.upcoming);
      EXPECT_EQ(ahead.past, plain.past);
      EXPECT_EQ(ahead.shownUpcoming, plain.shownUpcoming);
      EXPECT_EQ(ahead.shownPast, plain.shownPast);
      EXPECT_EQ(ahead.notes, plain.notes);
      EXPECT_TRUE(ahead == plain);  // the position, the kept parts, the records and the files too
    }
  }
}

// The cases above show what they are about: a box at its step, a part kept, the settings of
// the run in the shown dates.
TEST_F(ReadAheadTest, TheCasesShowWhatTheyAreAbout) {
  const Outcome past = Run({"", "2024-03-01;vieja\r\n2024-03-08;x\r\n", "", "1\r\n2\r\n"}, true);
  EXPECT_EQ(past.messages, std::vector<std::string>{"Hay citas caducadas"});
  EXPECT_EQ(past.shownUpcoming, std::vector<std::string>{"08.03.2024 x"});
  EXPECT_EQ(past.top, 1);
  EXPECT_EQ(past.left, 2);

  const Outcome failed =
      Run({"", LargeRandomFile(), "n\r\n", "1\r\n2\r\n", Fault{FileOp::Read, EIO, 6}}, true);
  ASSERT_EQ(failed.messages.size(), 1u);
  EXPECT_TRUE(failed.keptAppointments.active);
  EXPECT_FALSE(failed.upcoming.empty());

  const Outcome closed =
      Run({"", "2024-03-07;a\r\n", "n\r\n", "1\r\n2\r\n", Fault{FileOp::Open, EACCES, 3}}, true);
  ASSERT_EQ(closed.messages.size(), 1u);
  EXPECT_TRUE(closed.upcoming.empty());
  EXPECT_EQ(closed.notes, "n\r\n");
}

}  // namespace
