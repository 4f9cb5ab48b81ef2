// SPDX-License-Identifier: MIT
// Files that another program changed while the diary ran: the write merges instead of
// overwriting, and the lists or the notes take the merged result.
#include <string>
#include <vector>

#include "book/AppointmentStore.h"
#include "book/FileBase.h"
#include "book/NotesFile.h"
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

class OutsideAppointmentsTest : public AppointmentsTest {
 protected:
  void Load(const std::string& bytes) {
    WriteFileBytes(kArchivoCitas, bytes);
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
    if (c.outside) ChangeFileOutside(kArchivoCitas, FileOf(*c.outside));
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
    EXPECT_EQ(ReadFileBytes(kArchivoCitas), FileOf(c.file));
    // What was written is the new base: the next write has nothing to merge.
    EXPECT_FALSE(Save());
    EXPECT_EQ(ReadFileBytes(kArchivoCitas), FileOf(c.upcoming));
  }
}

TEST_F(OutsideAppointmentsTest, AFileThatAppearsWhileRunningIsAddedToTheWindowsLines) {
  Load("");
  std::remove(kArchivoCitas);
  Cargar();  // no file: nothing changes
  upcoming.Add("2024-03-10;a");
  ChangeFileOutside(kArchivoCitas, "2024-03-10;a\r\n2024-03-11;b\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(LinesOf(upcoming), (Texts{"2024-03-10;a", "2024-03-11;b"}));
}

TEST_F(OutsideAppointmentsTest, ALineThatStopsALoadAndAllAfterItAreKeptThroughAMerge) {
  EXPECT_EQ(ErrorOf([this] { Load("2024-03-10;a\r\nmal\r\n2024-03-12;c\r\n"); }),
            "'//mal' is not a valid date");
  ChangeFileOutside(kArchivoCitas, "2024-03-11;x\r\n2024-03-10;a\r\nmal\r\n2024-03-12;c\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(LinesOf(upcoming), (Texts{"2024-03-10;a", "2024-03-11;x"}));
  EXPECT_EQ(ReadFileBytes(kArchivoCitas),
            "2024-03-10;a\r\n2024-03-11;x\r\nmal\r\n2024-03-12;c\r\n");
  // Outside, the bad line is mended: its lines are the window's now, nothing is kept apart.
  ChangeFileOutside(kArchivoCitas, "2024-03-10;a\r\n2024-03-11;x\r\n2024-03-12;c\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(LinesOf(upcoming), (Texts{"2024-03-10;a", "2024-03-11;x", "2024-03-12;c"}));
  EXPECT_FALSE(kept.active);
}

TEST_F(OutsideAppointmentsTest, WhatFollowsAByte26IsKeptThroughAMerge) {
  Load(
      "2024-03-10;a\r\n\x1A"
      "viejo\r\n");
  ChangeFileOutside(kArchivoCitas,
                    "2024-03-10;a\r\n2024-03-11;b\r\n\x1A"
                    "otro\r\n");
  EXPECT_TRUE(Save());
  EXPECT_EQ(LinesOf(upcoming), (Texts{"2024-03-10;a", "2024-03-11;b"}));
  EXPECT_EQ(ReadFileBytes(kArchivoCitas),
            "2024-03-10;a\r\n2024-03-11;b\r\n\x1A"
            "otro\r\n");
}

class OutsideNotesTest : public BookTest {
 protected:
  void Load(const std::string& bytes) {
    WriteFileBytes(kArchivoNotas, bytes);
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
  ChangeFileOutside(kArchivoNotas,
                    "cero\r\nuno\r\n\x1A"
                    "otro");
  EXPECT_TRUE(Save());
  EXPECT_EQ(pane, "cero\r\nuno\r\ndos\r\n");
  EXPECT_EQ(ReadFileBytes(kArchivoNotas),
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
    if (c.outside) ChangeFileOutside(kArchivoNotas, *c.outside);
    EXPECT_EQ(Save(), c.outside.has_value());
    EXPECT_EQ(pane, c.result);
    EXPECT_EQ(ReadFileBytes(kArchivoNotas), c.result);
    EXPECT_FALSE(Save());
  }
}

}  // namespace
