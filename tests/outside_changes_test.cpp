// SPDX-License-Identifier: MIT
// Files that another program changed while the diary ran: the write merges instead of
// overwriting, and the lists or the notes take the merged result.
#include <cstdio>
#include <string>
#include <vector>

#include "book/AppointmentStore.h"
#include "book/FileBase.h"
#include "book/NotesFile.h"
#include "book/NotesMerge.h"
#include "platform/runtime/Exceptions.h"
#include "support/BookFixture.h"
#include "support/ErrorOf.h"

namespace {

// "2024-03-10;a" is shown as "10/03/2024 a".
std::string Shown(const std::string& stored) {
  return stored.substr(8, 2) + "/" + stored.substr(5, 2) + "/" + stored.substr(0, 4) + " " +
         (stored.size() > 11 ? stored.substr(11) : "");
}

std::string FileOf(const Texts& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

// About 2.5 MB of lines, each ended by lineEnd; every seventh has a lone CR in it, which a load
// drops.
std::string ManyLines(const std::string& lineEnd) {
  std::string lines;
  for (int i = 0; i < 100000; ++i)
    lines += "2024-04-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) +
             (i % 7 == 0 ? ";\rcita " : ";cita ") + std::to_string(i) + lineEnd;
  return lines;
}

class OutsideAppointmentsTest : public AppointmentsTest {
 protected:
  void Load(const std::string& bytes) {
    WriteFileBytes(kAppointmentsFile, bytes);
    if (CargarCitas(Listas(), kept, base)) ++pastNotices;
  }
  bool Save() { return GuardarCitas(Listas(), kept, base); }
  // As the window deletes: the same index out of the hidden and the shown list.
  void Delete(const std::string& line) {
    for (int i = 0; i < upcoming.Count(); ++i) {
      if (upcoming[i] == line) {
        upcoming.Delete(i);
        shownUpcoming.Delete(i);
        return;
      }
    }
    FAIL() << "no line " << line;
  }
  void ExpectShownFollowHidden() {
    Texts shown;
    for (const auto& line : LinesOf(upcoming)) shown.push_back(Shown(line));
    EXPECT_EQ(LinesOf(shownUpcoming), shown);
    shown.clear();
    for (const auto& line : LinesOf(past)) shown.push_back(Shown(line));
    EXPECT_EQ(LinesOf(shownPast), shown);
  }

  AppointmentsBase base;
};

// Today is 5 March 2024; the diary holds a, b, c and one past line, set apart at the load.
TEST_F(OutsideAppointmentsTest, TheWriteMergesWhatChangedOnEitherSide) {
  const Texts loaded = {"2024-03-01;viejo", "2024-03-10;a", "2024-03-11;b", "2024-03-12;c"};
  struct Case {
    const char* what;
    Texts deletedInWindow;
    std::optional<Texts> outside;  // the file as another program leaves it; none: untouched
    Texts addedInWindow;           // each written at once, as an addition does
    Texts upcoming;
    Texts past;
    Texts file;
  };
  const std::vector<Case> cases = {
      {"added outside",
       {},
       Texts{"2024-03-01;viejo", "2024-03-10;a", "2024-03-11;b", "2024-03-12;c", "2024-03-20;x"},
       {},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-12;c", "2024-03-20;x"},
       {"2024-03-01;viejo"},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-12;c", "2024-03-20;x"}},
      {"removed outside",
       {},
       Texts{"2024-03-01;viejo", "2024-03-10;a", "2024-03-12;c"},
       {},
       {"2024-03-10;a", "2024-03-12;c"},
       {"2024-03-01;viejo"},
       {"2024-03-10;a", "2024-03-12;c"}},
      {"edited outside, in another order and with LF alone",
       {},
       Texts{"2024-03-12;c\n2024-03-11;b, a las 5\n2024-03-10;a\n2024-03-01;viejo"},
       {},
       {"2024-03-10;a", "2024-03-11;b, a las 5", "2024-03-12;c"},
       {"2024-03-01;viejo"},
       {"2024-03-10;a", "2024-03-11;b, a las 5", "2024-03-12;c"}},
      {"removed outside, added again in the window",
       {},
       Texts{"2024-03-01;viejo", "2024-03-10;a", "2024-03-12;c"},
       {"2024-03-11;b"},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-12;c"},
       {"2024-03-01;viejo"},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-12;c"}},
      {"removed in the window while another line was added outside",
       {"2024-03-12;c"},
       Texts{"2024-03-01;viejo", "2024-03-10;a", "2024-03-11;b", "2024-03-12;c", "2024-03-20;x"},
       {},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-20;x"},
       {"2024-03-01;viejo"},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-20;x"}},
      {"added on both sides: one copy",
       {},
       Texts{"2024-03-01;viejo", "2024-03-10;a", "2024-03-11;b", "2024-03-12;c", "2024-03-15;z"},
       {"2024-03-15;z"},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-12;c", "2024-03-15;z"},
       {"2024-03-01;viejo"},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-12;c", "2024-03-15;z"}},
      {"a past line added outside: shown as past, written this once",
       {},
       Texts{"2024-03-01;viejo", "2024-03-02;antes", "2024-03-10;a", "2024-03-11;b",
             "2024-03-12;c"},
       {},
       {"2024-03-10;a", "2024-03-11;b", "2024-03-12;c"},
       {"2024-03-01;viejo", "2024-03-02;antes"},
       {"2024-03-02;antes", "2024-03-10;a", "2024-03-11;b", "2024-03-12;c"}},
      {"unchanged file: the window's list is written",
       {"2024-03-11;b"},
       std::nullopt,
       {},
       {"2024-03-10;a", "2024-03-12;c"},
       {"2024-03-01;viejo"},
       {"2024-03-10;a", "2024-03-12;c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(FileOf(loaded));
    for (const auto& line : c.deletedInWindow) Delete(line);
    if (c.outside) ChangeFileOutside(kAppointmentsFile, FileOf(*c.outside));
    bool merged = false;
    for (const auto& line : c.addedInWindow) {
      upcoming.Add(line);
      merged = Save() || merged;
    }
    if (c.addedInWindow.empty()) merged = Save();
    EXPECT_EQ(merged, c.outside.has_value());
    EXPECT_EQ(LinesOf(upcoming), c.upcoming);
    EXPECT_EQ(LinesOf(past), c.past);
    ExpectShownFollowHidden();
    EXPECT_EQ(ReadFileBytes(kAppointmentsFile), FileOf(c.file));
    // What was written is the new base: the next write has nothing to merge.
    EXPECT_FALSE(Save());
    EXPECT_EQ(ReadFileBytes(kAppointmentsFile), FileOf(c.upcoming));
  }
}

TEST_F(OutsideAppointmentsTest, AFileThatAppearsWhileRunningIsAddedToTheWindowsLines) {
  Load("");
  std::remove(kAppointmentsFile);
  Cargar();  // no file: nothing changes
  upcoming.Add("2024-03-10;a");
  ChangeFileOutside(kAppointmentsFile, "2024-03-10;a\r\n2024-03-11;b\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(LinesOf(upcoming), (Texts{"2024-03-10;a", "2024-03-11;b"}));
}

TEST_F(OutsideAppointmentsTest, ALineThatStopsALoadAndAllAfterItAreKeptThroughAMerge) {
  EXPECT_EQ(ErrorOf([this] { Load("2024-03-10;a\r\nmal\r\n2024-03-12;c\r\n"); }),
            "'//mal' is not a valid date");
  ChangeFileOutside(kAppointmentsFile, "2024-03-11;x\r\n2024-03-10;a\r\nmal\r\n2024-03-12;c\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(LinesOf(upcoming), (Texts{"2024-03-10;a", "2024-03-11;x"}));
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
            "2024-03-10;a\r\n2024-03-11;x\r\nmal\r\n2024-03-12;c\r\n");
  // Outside, the bad line is mended: its lines are the window's now, nothing is kept apart.
  ChangeFileOutside(kAppointmentsFile, "2024-03-10;a\r\n2024-03-11;x\r\n2024-03-12;c\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(LinesOf(upcoming), (Texts{"2024-03-10;a", "2024-03-11;x", "2024-03-12;c"}));
  EXPECT_FALSE(kept.active);
}

// A merge reads the changed file as a load reads it: with nothing on the window's side and a base
// of an empty file, the lists, the lines set apart as past and the part kept unread are those that
// a load of the same file gives. Large files are read in pieces (and in halves), so lines stand
// across the pieces and beyond them.
TEST_F(OutsideAppointmentsTest, AMergeTakesTheChangedFilesLinesAsALoadDoes) {
  const std::string many = ManyLines("\r\r\n");
  const std::string longLine = "2024-03-20;" + std::string(700000, 'l');
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"an empty file", ""},
      {"many lines", many},
      {"a line longer than the pieces", "2024-03-10;a\r\n" + longLine + "\r\n2024-03-11;b\r\n"},
      {"a long line where the halves meet", many + longLine + "\n" + many},
      {"LF alone, lone CRs, no line end at the end",
       "2024-03-10;a\n2024-03-11;b\rc\r\r\n2024-03-12;\rd"},
      {"a byte 26 inside a line stays, one at a line start ends the file",
       "2024-03-10;a\x1a"
       "b\r\n\x1a"
       "2024-03-11;c\r\n"},
      {"a byte 26 at a line start in the second half", many + "\x1a" + many},
      {"past lines, and a bad line kept with all after it",
       "2024-03-01;viejo\r\n2024-03-10;a\r\nmal\r\n2024-03-12;c\r\n"},
      {"a bad line in the second half", many + "2024-13-01;mal\r\n" + many},
      {"a bad line in the first half, lines after the middle", "2024-02-30;mal\r\n" + many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(kAppointmentsFile, c.file);
    TStrings loadedUpcoming{kAppointmentOrder}, loadedPast{kAppointmentOrder}, loadedShown,
        loadedShownPast;
    KeptPart loadedKept;
    try {
      CargarCitas({loadedUpcoming, loadedPast, loadedShown, loadedShownPast}, loadedKept);
    } catch (const Exception&) {
      // A load that stops at a bad line keeps it and all after it.
    }

    Load("");
    ChangeFileOutside(kAppointmentsFile, c.file);
    EXPECT_TRUE(Save());
    EXPECT_EQ(LinesOf(upcoming), LinesOf(loadedUpcoming));
    EXPECT_EQ(LinesOf(past), LinesOf(loadedPast));
    EXPECT_EQ(LinesOf(shownUpcoming), LinesOf(loadedShown));
    EXPECT_EQ(LinesOf(shownPast), LinesOf(loadedShownPast));
    EXPECT_EQ(kept.active, loadedKept.active);
    if (loadedKept.active) {
      EXPECT_EQ(kept.bytes, loadedKept.bytes);
    }
    // What was written is what a load keeps of the file: a load of it gives the same lists.
    EXPECT_FALSE(Save());
  }
}

// A window that holds what a load of a large file gave and changed nothing, and the file written
// again outside, as it was or with a bad line or a byte 26 where the parts it is read in meet or
// before them: the merge gives what a load of the file now gives.
TEST_F(OutsideAppointmentsTest, AMergeOverAnUnchangedWindowGivesWhatALoadGives) {
  const std::string many = ManyLines("\r\n");
  const std::string longLine = "2024-03-20;" + std::string(700000, 'l');
  const struct {
    std::string loaded, outside;
  } cases[] = {
      {many + many, many + many},
      {many + longLine + "\r\n" + many, many + longLine + "\r\n" + many},
      {many + "2024-13-01;mal\r\n" + many, many + "2024-13-01;mal\r\n" + many},
      {many + many + "\x1a" + many, many + many + "\x1a" + many},
      {many + many, many + "2024-13-01;mal\r\n" + many},
      {many + many, many + "\x1a" + many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.loaded.size()) + " bytes, then " +
                 std::to_string(c.outside.size()));
    WriteFileBytes(kAppointmentsFile, c.outside);
    TStrings loadedUpcoming{kAppointmentOrder}, loadedPast{kAppointmentOrder}, loadedShown,
        loadedShownPast;
    KeptPart loadedKept;
    try {
      CargarCitas({loadedUpcoming, loadedPast, loadedShown, loadedShownPast}, loadedKept);
    } catch (const Exception&) {
      // A bad line and all after it are kept.
    }
    try {
      Load(c.loaded);
    } catch (const Exception&) {
    }
    ChangeFileOutside(kAppointmentsFile, c.outside);
    EXPECT_TRUE(Save());
    // Compared whole: a difference of so many lines is not worth listing.
    EXPECT_TRUE(LinesOf(upcoming) == LinesOf(loadedUpcoming));
    EXPECT_TRUE(LinesOf(shownUpcoming) == LinesOf(loadedShown));
    EXPECT_TRUE(kept.bytes == loadedKept.bytes);
    // What was written is what the window holds: the next write finds nothing changed.
    EXPECT_FALSE(Save());
  }
}

// A line is the same line however the file writes it: removed in the window, it stays removed when
// the file, changed elsewhere, has it with other line ends or lone CRs.
TEST_F(OutsideAppointmentsTest, ALineWrittenAnotherWayOutsideIsTheSameLine) {
  Load(ManyLines("\r\n"));
  Delete("2024-04-20;cita 90011");  // in the second half of the file
  Delete("2024-04-01;cita 0");
  ChangeFileOutside(kAppointmentsFile, ManyLines("\n") + "2024-04-02;\rnueva\r\r\n");

  std::string expected = ManyLines("\r\n") + "2024-04-02;nueva\r\n";
  for (const std::string deleted : {"2024-04-20;cita 90011\r\n", "2024-04-01;\rcita 0\r\n"})
    expected.erase(expected.find(deleted), deleted.size());
  WriteFileBytes("expected", expected);
  EXPECT_TRUE(Save());
  std::rename("expected", kAppointmentsFile);
  TStrings loaded{kAppointmentOrder}, loadedPast{kAppointmentOrder}, shown, shownPast;
  KeptPart loadedKept;
  CargarCitas({loaded, loadedPast, shown, shownPast}, loadedKept);
  EXPECT_EQ(LinesOf(upcoming), LinesOf(loaded));
}

TEST_F(OutsideAppointmentsTest, WhatFollowsAByte26IsKeptThroughAMerge) {
  Load(
      "2024-03-10;a\r\n\x1A"
      "viejo\r\n");
  ChangeFileOutside(kAppointmentsFile,
                    "2024-03-10;a\r\n2024-03-11;b\r\n\x1A"
                    "otro\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(LinesOf(upcoming), (Texts{"2024-03-10;a", "2024-03-11;b"}));
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
            "2024-03-10;a\r\n2024-03-11;b\r\n\x1A"
            "otro\r\n");
}

// The kept bytes are where the merged write put them, also when lines went out on either side
// and the file gained others before them.
TEST_F(OutsideAppointmentsTest, TheKeptBytesStandWhereTheMergedWritePutThem) {
  Load(
      "2024-03-10;a\r\n2024-03-12;c\r\n2024-03-14;e\r\n\x1A"
      "viejo\r\n");
  Delete("2024-03-12;c");
  ChangeFileOutside(kAppointmentsFile,
                    "2024-03-10;a\r\n2024-03-11;b\r\n2024-03-12;c\r\n2024-03-15;f\r\n\x1A"
                    "otro\r\n");
  EXPECT_TRUE(Save());
  const std::string written = ReadFileBytes(kAppointmentsFile);
  EXPECT_EQ(written,
            "2024-03-10;a\r\n2024-03-11;b\r\n2024-03-15;f\r\n\x1A"
            "otro\r\n");
  ASSERT_TRUE(kept.active && kept.bytes);
  EXPECT_EQ(written.substr(kept.offset), *kept.bytes);
}

// An edit that leaves inode, size and modification time as they were (dd conv=notrunc, then
// touch -r) is still an outside change: the write merges it instead of overwriting it.
TEST_F(OutsideAppointmentsTest, AnEditThatKeepsTheFilesTimesIsMergedAllTheSame) {
  Load("2024-03-10;a\r\n2024-03-11;b\r\n");
  upcoming.Add("2024-03-12;c");
  EditInPlaceKeepingTimes(kAppointmentsFile, "2024-03-10;a\r\n2024-03-11;B\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-10;a\r\n2024-03-11;B\r\n2024-03-12;c\r\n");
  // What this write left is the base: a write right after it merges nothing.
  EXPECT_FALSE(Save());
}

class OutsideNotesTest : public BookTest {
 protected:
  void Load(const std::string& bytes) {
    WriteFileBytes(kNotesFile, bytes);
    std::optional<std::string> read;
    CargarNotas(read, kept, base);
    pane = read.value_or("");
  }
  bool Save() {
    std::optional<std::string> merged;
    GuardarNotas(pane, kept, base, merged);
    if (merged) pane = *merged;
    return merged.has_value();
  }

  std::string pane;
  KeptPart kept;
  NotesBase base;
};

TEST_F(OutsideNotesTest, WhatFollowsAByte26IsKeptThroughAMerge) {
  Load(
      "uno\r\n\x1A"
      "viejo");
  pane = "uno\r\ndos\r\n";
  ChangeFileOutside(kNotesFile,
                    "cero\r\nuno\r\n\x1A"
                    "otro");
  EXPECT_TRUE(Save());
  EXPECT_EQ(pane, "cero\r\nuno\r\ndos\r\n");
  EXPECT_EQ(ReadFileBytes(kNotesFile),
            "cero\r\nuno\r\ndos\r\n\x1A"
            "otro");
}

TEST_F(OutsideNotesTest, TheWriteMergesTheNotesLines) {
  struct Case {
    const char* what;
    std::string pane;
    std::optional<std::string> outside;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"changes on each side, apart", "UNO\r\ndos\r\ntres\r\n", "uno\r\ndos\r\nTRES\r\n",
       "UNO\r\ndos\r\nTRES\r\n"},
      {"changed outside only; the pane's last line had no line end", "uno\r\ndos\r\ntres",
       "uno\r\ndos\r\ntres\r\ncuatro\r\n", "uno\r\ndos\r\ntres\r\ncuatro\r\n"},
      {"both changed the same line: both kept, the window's first", "uno\r\ndos (mía)\r\ntres\r\n",
       "uno\r\ndos (suya)\r\ntres\r\n", "uno\r\ndos (mía)\r\ndos (suya)\r\ntres\r\n"},
      {"unchanged file: the pane's text as it is", "uno\r\ndos", std::nullopt, "uno\r\ndos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load("uno\r\ndos\r\ntres\r\n");
    pane = c.pane;
    if (c.outside) ChangeFileOutside(kNotesFile, *c.outside);
    EXPECT_EQ(Save(), c.outside.has_value());
    EXPECT_EQ(pane, c.result);
    EXPECT_EQ(ReadFileBytes(kNotesFile), c.result);
    EXPECT_FALSE(Save());
  }
}

// Without the merge library a merge still loses nothing: both versions are written, the pane's
// first, the pane shows them, and the write says why. Changes on one side need no library.
TEST_F(OutsideNotesTest, WithoutTheMergeLibraryBothVersionsAreKeptAndTheProblemIsReported) {
  struct Restore {
    ~Restore() { SetNotesMergeLibraryForTesting(TARVEL_LIBGIT2_SONAME); }
  } restore;
  SetNotesMergeLibraryForTesting("libtarvel-no-such-library.so.0");

  Load("uno\r\ndos\r\n");
  pane = "uno\r\ndos (mía)\r\n";
  ChangeFileOutside(kNotesFile, "uno\r\ndos (suya)\r\n");
  const std::string both = "uno\r\ndos (mía)\r\nuno\r\ndos (suya)\r\n";
  std::optional<std::string> merged;
  const std::string error = ErrorOf([&] { GuardarNotas(pane, kept, base, merged); });
  EXPECT_NE(error.find("libtarvel-no-such-library.so.0"), std::string::npos) << error;
  EXPECT_EQ(merged, both);
  EXPECT_EQ(ReadFileBytes(kNotesFile), both);
  pane = both;
  EXPECT_FALSE(Save()) << "the write recorded what it wrote";

  ChangeFileOutside(kNotesFile, both + "tres\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(pane, both + "tres\r\n");
}

TEST_F(OutsideNotesTest, AnEditThatKeepsTheFilesTimesIsMergedAllTheSame) {
  Load("uno\r\ndos\r\ntres\r\n");
  pane = "UNO\r\ndos\r\ntres\r\n";
  EditInPlaceKeepingTimes(kNotesFile, "uno\r\ndos\r\nTRES\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(ReadFileBytes(kNotesFile), "UNO\r\ndos\r\nTRES\r\n");
  EXPECT_FALSE(Save());
}

}  // namespace
