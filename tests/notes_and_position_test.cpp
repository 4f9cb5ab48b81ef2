// The notes file and the window-position file.
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "book/NotesFile.h"
#include "book/PositionFile.h"
#include "platform/FileFaults.h"
#include "platform/TextFile.h"
#include "support/ErrorOf.h"
#include "support/MainWindowFixture.h"
#include "support/Unprivileged.h"

using NotesTest = MainWindowTest;

TEST_F(NotesTest, TheTextComesBackAsTheFileRulesSay) {
  struct Case {
    std::string file;
    std::string pane;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"a\r\n\r\nb", "a\r\n\r\nb\r\n"},
      {"a\r\n\r\n", "a\r\n\r\n"},
      {"uno\ndos\r\n", "uno\r\ndos\r\n"},
      {"con\rCR\r\n", "conCR\r\n"},
      {"a\r\nb\r\n\x1A"
       "c\r\nd\r\n",
       "a\r\nb\r\n"},
      {"dentro\x1A"
       "del\r\n",
       "dentro\x1A"
       "del\r\n"},
      {std::string(1000, 'n'), std::string(1000, 'n') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFileBytes(kArchivoNotas, c.file);
    CargarNotas();
    EXPECT_EQ(window->mmoNotas.Text(), c.pane);
    EXPECT_TRUE(window->mmoNotas.Visible());
    GuardarNotas();
    EXPECT_EQ(ReadFileBytes(kArchivoNotas), c.pane);
  }
}

TEST_F(NotesTest, MissingFileLeavesThePaneAndIsCreatedAtTheSave) {
  window->mmoNotas.SetText("escrito\r\nantes");
  CargarNotas();
  EXPECT_EQ(window->mmoNotas.Text(), "escrito\r\nantes");
  EXPECT_FALSE(FileExists(kArchivoNotas));
  GuardarNotas();
  EXPECT_EQ(ReadFileBytes(kArchivoNotas), "escrito\r\nantes");
}

TEST_F(NotesTest, AReadErrorKeepsTheUnreadRestForTheSave) {
  struct Case {
    const char* name;
    int lines;
    int skip;  // operations that succeed first: the open, then reads of the file
  };
  for (const Case& c : {Case{"the first read, made by the end test", 2, 1},
                        Case{"a read in the middle of a long file", 4000, 2}}) {
    SCOPED_TRACE(c.name);
    std::string file;
    for (int i = 0; i < c.lines; ++i)
      file += "nota numero " + std::to_string(i) + " de la lista\r\n";
    WriteFileBytes(kArchivoNotas, file);
    FailFileOperation(EIO, c.skip);
    EXPECT_EQ(ErrorOf(CargarNotas), "I/O error 5");
    const std::string partial = window->mmoNotas.Text();
    EXPECT_LT(partial.size(), file.size());
    EXPECT_EQ(file.substr(0, partial.size()), partial);
    EXPECT_TRUE(window->mmoNotas.Visible());

    GuardarNotas();
    EXPECT_EQ(ReadFileBytes(kArchivoNotas), file);
  }
}

TEST_F(NotesTest, UnreadableFileIsKeptUntilItCanBeRead) {
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes(kArchivoNotas, "viejas");
  chmod(kArchivoNotas, 0200);
  window->mmoNotas.SetText("nuevas");
  EXPECT_EQ(ErrorOf(CargarNotas), "File access denied");
  EXPECT_EQ(window->mmoNotas.Text(), "nuevas");

  EXPECT_EQ(ErrorOf(GuardarNotas), "File access denied");
  chmod(kArchivoNotas, 0600);
  EXPECT_EQ(ReadFileBytes(kArchivoNotas), "viejas");
  GuardarNotas();
  EXPECT_EQ(ReadFileBytes(kArchivoNotas), "nuevas\r\nviejas");
}

TEST_F(NotesTest, ReadOnlyFileIsLeftAsItWas) {
  TARVEL_RUN_UNPRIVILEGED();
  WriteFileBytes(kArchivoNotas, "viejas\r\n");
  CargarNotas();
  chmod(kArchivoNotas, 0444);
  window->mmoNotas.SetText("otras");
  EXPECT_EQ(ErrorOf(GuardarNotas), "File access denied");
  EXPECT_EQ(ReadFileBytes(kArchivoNotas), "viejas\r\n");
}

using PositionTest = MainWindowTest;

TEST_F(PositionTest, StoredPositionsAndTheirErrors) {
  struct Case {
    std::string file;
    int top;
    int left;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"100\r\n100\r\n", 100, 100, ""},
      {"-8\r\n-4\r\n", -8, -4, ""},
      {"120\n130\n", 120, 130, ""},
      {" 120\r\n+7\r\nignorada\r\n", 120, 7, ""},
      {"$1A\r\n0x10\r\n", 26, 16, ""},
      {"120 \r\n5\r\n", 261, 349, "'120 ' is not a valid integer value"},
      {"2147483648\r\n5\r\n", 261, 349, "'2147483648' is not a valid integer value"},
      {"abc\r\n", 261, 349, "'abc' is not a valid integer value"},
      {"120\r\n", 120, 349, "'' is not a valid integer value"},
      {"", 261, 349, "'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    window->SetTop(261);
    window->SetLeft(349);
    WriteFileBytes(kArchivoPosicion, c.file);
    EXPECT_EQ(ErrorOf(CargarPosicion), c.error);
    EXPECT_EQ(window->Top(), c.top);
    EXPECT_EQ(window->Left(), c.left);
  }
}

TEST_F(PositionTest, FirstStartCreatesTheFileAndTheSaveWritesTheWindowsPlace) {
  CargarPosicion();
  EXPECT_EQ(ReadFileBytes(kArchivoPosicion), "100\r\n100\r\n");
  EXPECT_EQ(window->Top(), 261);
  EXPECT_EQ(window->Left(), 349);

  WriteFileBytes(kArchivoPosicion, "-8\r\n-4\r\nsobra\r\n");
  CargarPosicion();
  GuardarPosicion();
  EXPECT_EQ(ReadFileBytes(kArchivoPosicion), "-8\r\n-4\r\n");
}

TEST_F(PositionTest, ADirectoryThatMayNotBeWrittenReportsAccessDenied) {
  TARVEL_RUN_UNPRIVILEGED();
  chmod(".", 0555);
  EXPECT_EQ(ErrorOf(CargarPosicion), "File access denied");
  EXPECT_EQ(ErrorOf(GuardarPosicion), "File access denied");
  chmod(".", 0755);
  EXPECT_FALSE(FileExists(kArchivoPosicion));
}
