// SPDX-License-Identifier: MIT
// The notes file and the window-position file.
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "book/NotesFile.h"
#include "book/PositionFile.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/TextFile.h"
#include "support/BookFixture.h"
#include "support/ErrorOf.h"
#include "support/Unprivileged.h"

// The notes pane's text as the window hands it over and takes it back.
class NotesTest : public BookTest {
 protected:
  // A load can fail after part of the text was read, so the pane takes whatever CargarNotas put
  // into read before the error goes on. When read stays unset, the pane keeps its text.
  void Cargar() {
    std::optional<std::string> read;
    try {
      CargarNotas(read, kept);
    } catch (...) {
      if (read) pane = *read;
      throw;
    }
    if (read) pane = *read;
  }
  std::string LoadError() {
    return ErrorOf([this] { Cargar(); });
  }
  // Saves the pane together with the part the last load set aside, so a test must keep the same
  // kept between Cargar and Guardar.
  void Guardar() { GuardarNotas(pane, kept); }
  std::string SaveError() {
    return ErrorOf([this] { Guardar(); });
  }

  std::string pane;
  KeptPart kept;
};

TEST_F(NotesTest, TheTextComesBackAsTheFileRulesSay) {
  struct Case {
    Case(std::string f, std::string p, std::optional<std::string> s = std::nullopt)
        : file(std::move(f)), pane(std::move(p)), saved(std::move(s)) {}
    std::string file;
    std::string pane;
    std::optional<std::string> saved;  // when it is not the pane's text
  };
  // The first rows show the line rules: a last line without an end gains one, a lone LF ends a
  // line, a lone CR is dropped.
  const std::vector<Case> cases = {
      {"", ""},
      {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
      {"a\r\n\r\n", "a\r\n\r\n"},
      {"uno\ndos\r\n", "uno\r\ndos\r\n"},
      {"con\rCR\r\n", "conCR\r\n"},
      // What follows a byte 26 at a line start is not shown, but written back byte for byte.
      {"a\r\nb\r\n\x1A"
       "c\r\nd\r\n",
       "a\r\nb\r\n",
       "a\r\nb\r\n\x1A"
       "c\r\nd\r\n"},
      {"\x1A", "", "\x1A"},
      {"dentro\x1A"
       "del\r\n",
       "dentro\x1A"
       "del\r\n"},
      {std::string(1000, 'n'), std::string(1000, 'n') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFileBytes(kNotesFile, c.file);
    // The pane still holds the previous row's text here. The row with only byte 26 therefore
    // passes only if the load hands over an empty text instead of leaving read unset.
    Cargar();
    EXPECT_EQ(pane, c.pane);
    Guardar();
    EXPECT_EQ(ReadFileBytes(kNotesFile), c.saved.value_or(c.pane));
    // Stable: a second load and save write the same bytes.
    Cargar();
    Guardar();
    EXPECT_EQ(ReadFileBytes(kNotesFile), c.saved.value_or(c.pane));
  }
  // Text typed after such a file was loaded comes before the kept part, on lines of its own.
  WriteFileBytes(kNotesFile, "a\r\n\x1Aviejo");
  Cargar();
  // The added text has no line end, so the save must supply one before byte 26. In the middle of a
  // line that byte would count as text at the next load, as in the "dentro" row.
  pane += "nueva";
  Guardar();
  EXPECT_EQ(ReadFileBytes(kNotesFile), "a\r\nnueva\r\n\x1Aviejo");
}

TEST_F(NotesTest, MissingFileLeavesThePaneAndIsCreatedAtTheSave) {
  pane = "escrito\r\nantes";
  Cargar();
  EXPECT_EQ(pane, "escrito\r\nantes");
  EXPECT_FALSE(FileExists(kNotesFile));
  Guardar();
  // With no kept part to follow, the save adds no line end of its own.
  EXPECT_EQ(ReadFileBytes(kNotesFile), "escrito\r\nantes");
}

TEST_F(NotesTest, AReadErrorKeepsTheUnreadRestForTheSave) {
  struct Case {
    const char* name;
    int lines;
    int nthRead;
  };
  // The 4000 lines make 118890 bytes, more than one read delivers, so the second read fails with
  // text already in hand.
  for (const Case& c : {Case{"the first read, made by the end test", 2, 1},
                        Case{"a read in the middle of a long file", 4000, 2}}) {
    SCOPED_TRACE(c.name);
    std::string file;
    for (int i = 0; i < c.lines; ++i)
      file += "nota numero " + std::to_string(i) + " de la lista\r\n";
    WriteFileBytes(kNotesFile, file);
    // Set after the file is written, so that the count starts with the reads of the load. EIO is 5
    // on Linux, the number in the message.
    FailFileOperation(FileOp::Read, EIO, c.nthRead);
    EXPECT_EQ(LoadError(), "I/O error 5");
    const std::string partial = pane;
    EXPECT_LT(partial.size(), file.size());
    EXPECT_EQ(file.substr(0, partial.size()), partial);
    // The rest was taken at once from where the pane's text ends, not left to be read later.
    ASSERT_TRUE(kept.active);
    EXPECT_EQ(kept.offset, partial.size());
    // Shows that the fault struck where the row meant it to: nothing was read in the first row,
    // something in the second.
    EXPECT_EQ(kept.offset == 0, c.nthRead == 1);
    EXPECT_EQ(kept.bytes, file.substr(kept.offset));

    Guardar();
    // Pane and kept bytes together give back the whole file, with nothing lost, doubled or
    // inserted where they join.
    EXPECT_EQ(ReadFileBytes(kNotesFile), file);
  }
}

TEST_F(NotesTest, UnreadableFileIsKeptUntilItCanBeRead) {
  // Permission bits do not stop root, so the refusals below need an ordinary user.
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes(kNotesFile, "viejas");
  chmod(kNotesFile, 0200);
  pane = "nuevas";
  EXPECT_EQ(LoadError(), "File access denied");
  EXPECT_EQ(pane, "nuevas");

  // Mode 0200 would allow writing, yet the save must fail while the old text cannot be read, or
  // "viejas" would be lost.
  EXPECT_EQ(SaveError(), "File access denied");
  chmod(kNotesFile, 0600);
  EXPECT_EQ(ReadFileBytes(kNotesFile), "viejas");
  // The failed save has not cleared the kept state: this one reads the old text and puts it after
  // the pane's, on a line of its own.
  Guardar();
  EXPECT_EQ(ReadFileBytes(kNotesFile), "nuevas\r\nviejas");
}

TEST_F(NotesTest, ReadOnlyFileIsLeftAsItWas) {
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes(kNotesFile, "viejas\r\n");
  Cargar();
  // Locked only after a good load, so the error comes from the save alone.
  chmod(kNotesFile, 0444);
  pane = "otras";
  EXPECT_EQ(SaveError(), "File access denied");
  EXPECT_EQ(ReadFileBytes(kNotesFile), "viejas\r\n");
}

using PositionTest = BookTest;

TEST_F(PositionTest, StoredPositionsAndTheirErrors) {
  struct Case {
    std::string file;
    std::optional<int> top;
    std::optional<int> left;
    std::string error;
  };
  // The top is read before the left, so "120" alone sets top and then fails on an empty second
  // line. Leading blanks, a plus sign and hexadecimal are accepted ($1A is 26, 0x10 is 16), a
  // trailing blank is not, and 2147483648 is one above the largest 32-bit int.
  const std::vector<Case> cases = {
      {"100\r\n100\r\n", 100, 100, ""},
      {"-8\r\n-4\r\n", -8, -4, ""},
      {"120\n130\n", 120, 130, ""},
      {" 120\r\n+7\r\nignorada\r\n", 120, 7, ""},
      {"$1A\r\n0x10\r\n", 26, 16, ""},
      {"120 \r\n5\r\n", {}, {}, "'120 ' is not a valid integer value"},
      {"2147483648\r\n5\r\n", {}, {}, "'2147483648' is not a valid integer value"},
      {"abc\r\n", {}, {}, "'abc' is not a valid integer value"},
      {"120\r\n", 120, {}, "'' is not a valid integer value"},
      {"", {}, {}, "'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFileBytes(kPositionFile, c.file);
    WindowPosition read;
    EXPECT_EQ(ErrorOf([&] { CargarPosicion(read); }), c.error);
    EXPECT_EQ(read.top, c.top);
    EXPECT_EQ(read.left, c.left);
  }
}

TEST_F(PositionTest, FirstStartCreatesTheFileAndTheSaveWritesTheWindowsPlace) {
  WindowPosition first;
  CargarPosicion(first);
  EXPECT_EQ(ReadFileBytes(kPositionFile), "100\r\n100\r\n");
  EXPECT_FALSE(first.top) << "the window keeps its design position in this run";
  EXPECT_FALSE(first.left);

  WriteFileBytes(kPositionFile, "-8\r\n-4\r\nsobra\r\n");
  WindowPosition stored;
  CargarPosicion(stored);
  // Both values are set because the file has two valid lines; the save then drops the third.
  GuardarPosicion(*stored.top, *stored.left);
  EXPECT_EQ(ReadFileBytes(kPositionFile), "-8\r\n-4\r\n");
}

TEST_F(PositionTest, ADirectoryThatMayNotBeWrittenReportsAccessDenied) {
  TARVEL_RUN_UNPRIVILEGED();
  // Creating a file needs write permission on its directory, and both the load of a first start
  // and the save must create this one.
  chmod(".", 0555);
  WindowPosition read;
  EXPECT_EQ(ErrorOf([&] { CargarPosicion(read); }), "File access denied");
  EXPECT_EQ(ErrorOf([] { GuardarPosicion(261, 349); }), "File access denied");
  // Reached even when a check above fails, since EXPECT does not leave the test.
  chmod(".", 0755);
  EXPECT_FALSE(FileExists(kPositionFile));
}
