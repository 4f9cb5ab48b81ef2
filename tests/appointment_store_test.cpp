// SPDX-License-Identifier: MIT
// Loading, saving and searching the appointments file.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "book/AppointmentStore.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/TextFile.h"
#include "support/BookFixture.h"
#include "support/ErrorOf.h"
#include "support/Unprivileged.h"

// Drives the loading, saving and day search of the appointments through the real file, comparing
// bytes on disk with the lists held in memory. Bytes are written first, Cargar fills the upcoming,
// past and shown lists from them, and Guardar writes the upcoming list back, followed by the part
// of the file a load could not take in. That remainder lives in the shared member kept, so a save
// depends on the load before it. Faults injected into file operations and changed permission bits
// check that a failed read or write costs no stored data.
class AppointmentStoreTest : public AppointmentsTest {
 protected:
  void Load(const std::string& bytes) {
    WriteFileBytes(kAppointmentsFile, bytes);
    Cargar();
  }
  // Loads whatever the file holds at that moment, so the test must write it first. An empty string
  // means that the load raised no error.
  std::string LoadError() {
    return ErrorOf([this] { Cargar(); });
  }
  Texts Upcoming() const { return LinesOf(upcoming); }
  Texts Past() const { return LinesOf(past); }
  // The shown lists hold the display text, such as "05/03/2024 hoy", while Upcoming and Past give
  // the stored form "2024-03-05;hoy".
  Texts ShownUpcoming() const { return LinesOf(shownUpcoming); }
  Texts ShownPast() const { return LinesOf(shownPast); }
};

// Today is 5 March 2024.
TEST_F(AppointmentStoreTest, LoadSplitsSortsAndShowsAFileInAnyOrder) {
  // The input mixes \n with \r\n, repeats a line, has a date with no description and leaves the
  // last line without an ending. None of these may lose or merge an appointment.
  Load(
      "2024-04-01;Dentista\n"
      "2024-03-04;ayer\r\n"
      "2024-03-05;hoy\r\n"
      "2024-03-20;Médico\r\n"
      "2024-03-20;comprar pan;y leche\r\n"
      "2023-12-31\r\n"
      "2024-03-20;Dentista\r\n"
      "2024-03-20;Dentista\r\n"
      "2025-01-01");
  // Today's line counts as upcoming. Within 20 March the order ignores case: by byte value
  // "Dentista" would come before "comprar", as 'D' is 0x44 and 'c' is 0x63.
  EXPECT_EQ(Upcoming(), (Texts{"2024-03-05;hoy", "2024-03-20;comprar pan;y leche",
                               "2024-03-20;Dentista", "2024-03-20;Dentista", "2024-03-20;Médico",
                               "2024-04-01;Dentista", "2025-01-01"}));
  EXPECT_EQ(ShownUpcoming(), (Texts{"05/03/2024 hoy", "20/03/2024 comprar pan;y leche",
                                    "20/03/2024 Dentista", "20/03/2024 Dentista",
                                    "20/03/2024 Médico", "01/04/2024 Dentista", "01/01/2025 "}));
  EXPECT_EQ(Past(), (Texts{"2023-12-31", "2024-03-04;ayer"}));
  EXPECT_EQ(ShownPast(), (Texts{"31/12/2023 ", "04/03/2024 ayer"}));
  // Two past appointments were read, yet the load gives a single notice for them.
  EXPECT_EQ(pastNotices, 1);

  // The save writes upcoming lines only, so the two past ones leave the file, and each line now
  // ends in \r\n whatever ending it was read with.
  Guardar();
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
            "2024-03-05;hoy\r\n2024-03-20;comprar pan;y leche\r\n2024-03-20;Dentista\r\n"
            "2024-03-20;Dentista\r\n2024-03-20;Médico\r\n2024-04-01;Dentista\r\n2025-01-01\r\n");
}

TEST_F(AppointmentStoreTest, MissingFileChangesNothingAndEmptyFileEmptiesTheLists) {
  upcoming.Add("2024-03-06;a");
  shownUpcoming.Add("06/03/2024 a");
  // No file has been written yet. A load that finds none must leave both lists alone, whereas the
  // zero-byte file below is a valid, empty diary and clears them.
  Cargar();
  EXPECT_EQ(Upcoming(), Texts{"2024-03-06;a"});
  EXPECT_EQ(ShownUpcoming(), Texts{"06/03/2024 a"});

  Load("");
  EXPECT_TRUE(Upcoming().empty());
  EXPECT_TRUE(ShownUpcoming().empty());
  EXPECT_EQ(pastNotices, 0);
  Guardar();
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "");
}

TEST_F(AppointmentStoreTest, KeysThatAreNotQuiteIsoDates) {
  struct Case {
    std::string line;
    std::string error;  // "" when the line loads
    std::string shown;
  };
  // The key is cut by position: characters 1-4 are the year, 6-7 the month and 9 onwards the day,
  // and characters 5 and 8 are not checked. "dentista" thus gives year "dent", month "st" and no
  // day, which the message puts in day/month/year order as '/st/dent'. Blanks before a digit and a
  // one-digit day are accepted.
  const std::vector<Case> cases = {
      {"2024-03-5", "", "05/03/2024 "},
      {"2024x03y06;otra forma", "", "06/03/2024 otra forma"},
      {"2024- 3- 6;blancos", "", "06/03/2024 blancos"},
      {"2024-03", "'/03/2024' is not a valid date", ""},
      {"", "'//' is not a valid date", ""},
      {"2024-02-30;nunca", "'30/02/2024' is not a valid date", ""},
      {"dentista", "'/st/dent' is not a valid date", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The line ending makes the case with an empty key a file holding one blank line, which is an
    // error, unlike a file of no bytes.
    WriteFileBytes(kAppointmentsFile, c.line + "\r\n");
    EXPECT_EQ(LoadError(), c.error);
    if (c.error.empty()) {
      EXPECT_EQ(ShownUpcoming(), Texts{c.shown});
    }
  }
}

TEST_F(AppointmentStoreTest, LongDescriptionIsShownCutAndStoredWhole) {
  const std::string description(300, 'x');
  Load("2024-03-06;" + description + "\r\n");
  // The limit of 255 applies to the description alone, so the shown text is 11 + 255 = 266
  // characters long. The save has to work from the stored line, or the last 45 characters would be
  // lost.
  EXPECT_EQ(ShownUpcoming(), Texts{"06/03/2024 " + description.substr(0, 255)});
  Guardar();
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-06;" + description + "\r\n");
}

TEST_F(AppointmentStoreTest, ABadLineStopsTheLoadAndNothingOfTheFileIsLost) {
  const std::string file =
      "2024-03-10;antes\r\n"
      "2024-03-01;pasada antes\r\n"
      "2024-13-45;mala\r\n"
      "2024-03-08;despues\r\n"
      "2023-01-01;pasada despues\r\n";
  WriteFileBytes(kAppointmentsFile, file);
  EXPECT_EQ(LoadError(), "'45/13/2024' is not a valid date");
  // Lines before the bad one stay loaded, and those after it are not looked at, valid or not: 8
  // March is missing here.
  EXPECT_EQ(Upcoming(), Texts{"2024-03-10;antes"});
  EXPECT_EQ(ShownUpcoming(), Texts{"10/03/2024 antes"});
  EXPECT_EQ(ShownPast(), Texts{"01/03/2024 pasada antes"});
  EXPECT_EQ(pastNotices, 0) << "no notice of past appointments after a failed load";

  // An addition writes what the window holds and, after it, everything the load never read.
  upcoming.Add("2024-03-07;nueva");
  Guardar();
  // The new line is sorted in among the loaded ones, and the remainder follows unsorted from the
  // bad line on. The past line read before the stop is dropped as in any save, but the one after
  // it stays, being part of the unread bytes.
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
            "2024-03-07;nueva\r\n2024-03-10;antes\r\n"
            "2024-13-45;mala\r\n2024-03-08;despues\r\n2023-01-01;pasada despues\r\n");
  // The reload meets the bad line again; a second write keeps it once more.
  EXPECT_EQ(LoadError(), "'45/13/2024' is not a valid date");
  Guardar();
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
            "2024-03-07;nueva\r\n2024-03-10;antes\r\n"
            "2024-13-45;mala\r\n2024-03-08;despues\r\n2023-01-01;pasada despues\r\n");

  // Once the user mends the line, a complete load takes it all in and nothing is kept twice.
  WriteFileBytes(kAppointmentsFile, "2024-03-07;nueva\r\n2024-03-09;arreglada\r\n");
  // A complete load must also empty the kept remainder. Otherwise the save below would append the
  // old bad line and its followers to the mended file.
  Cargar();
  Guardar();
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-07;nueva\r\n2024-03-09;arreglada\r\n");
}

// Files of the old platform often end in a byte 26; what follows it at a line start is no
// appointment, but the file goes through a load and a save byte for byte.
TEST_F(AppointmentStoreTest, WhatFollowsAByte26AtALineStartIsWrittenBack) {
  const std::string lines = "2024-03-05;hoy\r\n2024-03-20;Dentista\r\n";
  // The literal is split after \x1A because a hex escape takes in all the hex digits that follow,
  // so the 2024 would become part of it. This last tail holds a well-formed appointment, a second
  // byte 26 and a final line without an ending.
  const std::vector<std::string> tails = {"\x1A", "\x1A\x1A\x1A",
                                          "\x1A"
                                          "2024-04-01;tras el fin\r\n\x1A\r\nbasura\xff"};
  for (const std::string& tail : tails) {
    SCOPED_TRACE(tail);
    Load(lines + tail);
    // The lines before the tail end in \r\n, so byte 26 stands at a line start and ends the list
    // there; the 1 April line after it is not loaded.
    EXPECT_EQ(Upcoming(), (Texts{"2024-03-05;hoy", "2024-03-20;Dentista"}));
    Guardar();
    EXPECT_EQ(ReadFileBytes(kAppointmentsFile), lines + tail);
    // An addition and its reload keep it after the new list.
    upcoming.Add("2024-03-06;nueva");
    Guardar();
    Cargar();
    EXPECT_EQ(Upcoming().size(), 3u);
    // This second save follows a reload of a file that already holds the tail, so a tail added
    // twice would be caught here.
    Guardar();
    EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
              "2024-03-05;hoy\r\n2024-03-06;nueva\r\n2024-03-20;Dentista\r\n" + tail);
  }
  // Taken away outside, it is not brought back.
  WriteFileBytes(kAppointmentsFile, lines);
  Cargar();
  Guardar();
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), lines);
}

TEST_F(AppointmentStoreTest, AReadErrorKeepsTheRestOfTheFile) {
  // A save after a partial load writes the loaded lines sorted and then the rest in file order, so
  // only the set of lines can be compared. Every line must end in \r\n, as the step to the next
  // one is counted from the ending found.
  auto sortedLines = [](const std::string& bytes) {
    Texts lines;
    for (std::size_t from = 0; from < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", from);
      lines.push_back(bytes.substr(from, end - from));
      from = end + 2;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  struct Case {
    const char* name;
    int lines;
    int nthRead;
  };
  for (const Case& c : {Case{"the first read, made by the end test", 3, 1},
                        Case{"a read in the middle of a long file", 5000, 2}}) {
    SCOPED_TRACE(c.name);
    std::string file;
    // The days run from 10 to 28 March, all after today, so no line counts as past and drops out
    // at the save. The number i makes every line different, so a lost or doubled one shows.
    for (int i = 0; i < c.lines; ++i)
      file += "2024-03-" + std::to_string(10 + i % 19) + ";cita " + std::to_string(i) +
              " con algo de texto\r\n";
    WriteFileBytes(kAppointmentsFile, file);
    FailFileOperation(FileOp::Read, EIO, c.nthRead);
    EXPECT_EQ(LoadError(), "I/O error 5");
    const int loaded = upcoming.Count();
    EXPECT_LT(loaded, c.lines);
    EXPECT_EQ(shownUpcoming.Count(), loaded);
    // The rest was taken at once from the line the load stopped at, not left to be read later.
    ASSERT_TRUE(kept.active);
    // With the first read failing, nothing was loaded and the remainder starts at byte 0. With the
    // second, it starts further on, at the first line not loaded.
    EXPECT_EQ(kept.offset == 0, c.nthRead == 1);
    EXPECT_EQ(kept.bytes, file.substr(kept.offset));

    Guardar();
    EXPECT_EQ(sortedLines(ReadFileBytes(kAppointmentsFile)), sortedLines(file));
    // The fault is spent by now, so the rewritten file loads completely.
    Cargar();
    EXPECT_EQ(upcoming.Count(), c.lines);
  }
}

TEST_F(AppointmentStoreTest, FindsTheDaysFirstAppointment) {
  // Sorting puts "a" before "b" at 0 and 1 and "c" at 2. "2024-03-9" does load, but as text it
  // sorts after "2024-03-21", so it does not shift the others.
  Load("2024-03-20;b\r\n2024-03-20;a\r\n2024-03-21;c\r\n2024-03-9\r\n");
  struct Case {
    int day;
    int index;
  };
  // 19: no appointment; 9: one whose key is not in the exact form.
  for (const Case& c : {Case{20, 0}, Case{21, 2}, Case{19, -1}, Case{9, -1}}) {
    EXPECT_EQ(SeleccionarCitaDelDia(upcoming, EncodeDate(2024, 3, c.day)), c.index) << c.day;
  }
}

TEST_F(AppointmentStoreTest, DatesReadBackUnderEveryLocale) {
  struct Case {
    char separator;
    const char* pattern;
    const char* shown;
  };
  for (const Case& c :
       {Case{'/', "m/d/yy", "05/03/2024 x"}, Case{'.', "dd.mm.yyyy", "05.03.2024 x"},
        Case{'-', "yyyy-mm-dd", "05-03-2024 x"}}) {
    SCOPED_TRACE(c.pattern);
    // The settings must be in place before the load, which builds the shown texts. Only the
    // separator reaches them: the order stays day, month, year under any of these patterns, and
    // the stored key keeps its dashes.
    FormatSettings.DateSeparator = c.separator;
    FormatSettings.ShortDateFormat = c.pattern;
    Load("2024-03-05;x\r\n2024-03-31;y\r\n");
    EXPECT_EQ(Upcoming(), (Texts{"2024-03-05;x", "2024-03-31;y"}));
    EXPECT_EQ(ShownUpcoming()[0], c.shown);
  }
}

TEST_F(AppointmentStoreTest, AWriteThatFailsAnywhereLeavesTheOldFileWhole) {
  Load("2024-03-06;a\r\n");
  upcoming.Add("2024-03-07;b");
  int failures = 0;
  for (const FileOp op : kFileOps) {
    // Fails the first operation of a kind, then the second, and so on, until the save makes fewer
    // of them than nth and succeeds. That covers each point where it can break off without knowing
    // how many there are.
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::string(FileOpName(op)) + " #" + std::to_string(nth));
      // The file is put back each round because the successful save that ends the previous kind
      // has already added the second line.
      WriteFileBytes(kAppointmentsFile, "2024-03-06;a\r\n");
      FailFileOperation(op, ENOSPC, nth);
      const std::string error = ErrorOf([this] { Guardar(); });
      // A fault that was not reached is still pending and could hit the file reads of the checks
      // below.
      ClearFileFaults();
      if (error.empty()) {
        EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-06;a\r\n2024-03-07;b\r\n");
        break;
      }
      ++failures;
      EXPECT_EQ(error, "I/O error " + std::to_string(ENOSPC));
      EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-06;a\r\n");
    }
  }
  // Guards against an empty pass: if no fault ever took effect, each kind would succeed at nth = 1
  // and the loop would prove nothing.
  EXPECT_GT(failures, 0);
}

// A file whose open failed is read just before the next write. Gone by then, it held nothing that
// could be lost; any other failure fails the write and leaves the file as it was.
TEST_F(AppointmentStoreTest, AFileWhoseOpenFailedIsReadJustBeforeTheNextWrite) {
  const std::string old = "2024-03-06;guardada\r\n";
  struct Case {
    const char* what;
    bool removed;
    int readErr;  // the read before the write fails with it; 0: it succeeds
    std::string error;
    std::string file;  // what the file holds after the write
  };
  const Case cases[] = {
      {"the file is gone", true, 0, "", "2024-03-07;nueva\r\n"},
      {"the file is there", false, 0, "", "2024-03-07;nueva\r\n" + old},
      {"it still cannot be read", false, EACCES, "File access denied", old},
      {"a device error", false, EIO, "I/O error 5", old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    upcoming.Clear();
    // Drops the remainder noted by the previous case, which would otherwise be read or written
    // with this one's.
    kept = KeptPart{};
    WriteFileBytes(kAppointmentsFile, old);
    FailFileOperation(FileOp::Open, EIO);
    EXPECT_EQ(LoadError(), "I/O error 5");
    if (c.removed) std::remove(kAppointmentsFile);
    upcoming.Add("2024-03-07;nueva");
    // This hits the open that the save makes to fetch the unread file, before anything is written.
    if (c.readErr) FailFileOperation(FileOp::Open, c.readErr);
    EXPECT_EQ(ErrorOf([this] { Guardar(); }), c.error);
    ClearFileFaults();
    EXPECT_EQ(ReadFileBytes(kAppointmentsFile), c.file);
  }
}

TEST_F(AppointmentStoreTest, UnreadableFileIsNeitherLoadedNorOverwritten) {
  // Permission bits do not hold back root, so the refusals below need an ordinary user.
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes(kAppointmentsFile, "2024-03-06;guardada\r\n");
  // Mode 0200 allows writing but not reading. A save that went straight to writing would succeed
  // and wipe out the unread appointment.
  chmod(kAppointmentsFile, 0200);
  EXPECT_EQ(LoadError(), "File access denied");
  EXPECT_TRUE(Upcoming().empty());

  upcoming.Add("2024-03-07;nueva");
  EXPECT_EQ(ErrorOf([this] { Guardar(); }), "File access denied");
  chmod(kAppointmentsFile, 0600);
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-06;guardada\r\n");

  // Readable again: the write puts the unread file after what the window holds.
  Guardar();
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-07;nueva\r\n2024-03-06;guardada\r\n");
}

TEST_F(AppointmentStoreTest, ReadOnlyFileAndReadOnlyDirectoryAreLeftAsTheyWere) {
  TARVEL_RUN_UNPRIVILEGED();
  Load("2024-03-06;a\r\n");
  upcoming.Add("2024-03-07;b");
  chmod(kAppointmentsFile, 0444);
  // Replacing a file by rename needs rights on its directory only, so the file's own read-only
  // mode has to be respected separately.
  EXPECT_EQ(ErrorOf([this] { Guardar(); }), "File access denied");
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-06;a\r\n");

  std::remove(kAppointmentsFile);
  chmod(".", 0555);
  EXPECT_EQ(ErrorOf([this] { Guardar(); }), "File access denied");
  // Write permission comes back before the last check, so files in the directory can be created
  // and removed again.
  chmod(".", 0755);
  EXPECT_FALSE(FileExists(kAppointmentsFile));
}
