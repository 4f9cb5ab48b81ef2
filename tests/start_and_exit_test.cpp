// SPDX-License-Identifier: MIT
// Start-up and exit as the application runs them: every step of the load and save sequences runs
// even when an earlier one fails, and each failure is reported in its turn.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/ExitSignals.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/TextFile.h"
#include "support/MainWindowFixture.h"
#include "support/ScratchDir.h"
#include "support/Unprivileged.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"

namespace {

constexpr unsigned kStop = 16;

class StartAndExitTest : public testing::Test {
 protected:
  void SetUp() override {
    SetClockForTesting(EncodeDate(2024, 3, 5) + 0.5);
    FormatSettings = SpanishFormatSettings();
    SetCollationLocale("es_ES");
    Application.Title = "Mi tarvel";
    RecordBoxes();
  }
  // Message boxes are answered and recorded instead of shown.
  void RecordBoxes() {
    SetMessageBoxAnswerer(
        [this](const std::string& text, const std::string& caption, unsigned style) {
          reports.push_back({text, caption, style});
          return 1;
        });
  }
  void TearDown() override {
    if (frmTarvel) Application.DestroyForms();
    SetMessageBoxAnswerer({});
    SetClockForTesting(std::nullopt);
    FormatSettings = TFormatSettings{};
    SetCollationLocale("");
  }

  void Start() { Application.CreateForm(frmTarvel); }
  void Exit() {
    Application.DestroyForms();
    frmTarvel = nullptr;
  }
  // The texts of the boxes; a notice of a rescue file that is there, with the bytes given, as
  // "rescued <file>: <bytes>".
  std::vector<std::string> Reported() const {
    const std::string rescued = Ansi(". Lo que tenía la ventana está en ");
    std::vector<std::string> texts;
    for (const auto& r : reports) {
      const auto at = r.text.find(rescued);
      if (r.text.starts_with("No se pudo guardar ") && at != std::string::npos) {
        const std::string path = r.text.substr(at + rescued.size());
        texts.push_back("rescued " + r.text.substr(19, at - 19) + ": " + ReadFileBytes(path));
      } else {
        texts.push_back(r.text);
      }
    }
    return texts;
  }
  // Every error report came with the title and the stop icon.
  void ExpectErrorReportsLookRight() const {
    for (const auto& r : reports) {
      if (r.style == 64) continue;  // the notice of past appointments
      EXPECT_EQ(r.caption, "Mi tarvel") << r.text;
      EXPECT_EQ(r.style & 0xF0u, kStop) << r.text;
    }
  }
  // A directory with a day's appointments and notes.
  static void WriteDiary() {
    WriteFileBytes(kAppointmentsFile, "2024-03-05;Dentista\r\n2024-03-09;Cine\r\n");
    WriteFileBytes(kNotesFile, "comprar pan\r\n");
  }

  ScratchDir dir;
  std::vector<ShownMessage> reports;
};

TEST_F(StartAndExitTest, FirstStartInAnEmptyDirectory) {
  Start();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(ReadFileBytes(kPositionFile), "100\r\n100\r\n");
  EXPECT_EQ(frmTarvel->Top(), 261);
  EXPECT_EQ(frmTarvel->Left(), 349);
  EXPECT_EQ(frmTarvel->Caption(), "5 marzo 2024");
  EXPECT_EQ(frmTarvel->calCalendario.CalendarDate(), Date());
  frmTarvel->SetTop(120);
  frmTarvel->SetLeft(-4);
  Exit();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(ReadFileBytes(kPositionFile), "120\r\n-4\r\n");
  EXPECT_EQ(ReadFileBytes(kNotesFile), "");
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "");
}

TEST_F(StartAndExitTest, ADiaryOpensOnTodayWithItsFirstAppointmentSelected) {
  WriteDiary();
  WriteFileBytes(kPositionFile, "100\r\n100\r\n");
  Start();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(frmTarvel->Top(), 100);
  EXPECT_EQ(frmTarvel->Left(), 100);
  EXPECT_EQ(frmTarvel->mmoNotas.Text(), "comprar pan\r\n");
  EXPECT_EQ(frmTarvel->lstCalendario.ItemIndex(), 0);
}

// A bad position file costs the position and nothing else.
TEST_F(StartAndExitTest, ABadPositionFileStillLoadsEverythingElse) {
  struct Case {
    std::string ini;
    std::string report;
    int top;
  };
  for (const Case& c : {Case{"abc\r\n", "'abc' is not a valid integer value.", 261},
                        Case{"120\r\n", "'' is not a valid integer value.", 120},
                        Case{"", "'' is not a valid integer value.", 261}}) {
    SCOPED_TRACE(c.ini);
    WriteDiary();
    WriteFileBytes(kPositionFile, c.ini);
    reports.clear();
    Start();
    EXPECT_EQ(Reported(), std::vector<std::string>{c.report});
    EXPECT_EQ(frmTarvel->Top(), c.top);
    EXPECT_EQ(frmTarvel->Left(), 349);
    EXPECT_EQ(frmTarvel->mmoNotas.Text(), "comprar pan\r\n");
    EXPECT_EQ(frmTarvel->lstCalendario.Items.Count(), 2);
    EXPECT_EQ(frmTarvel->Caption(), "5 marzo 2024");
    ExpectErrorReportsLookRight();
    Exit();
  }
}

TEST_F(StartAndExitTest, ABadAppointmentLineStillGivesTheCaptionDate) {
  WriteFileBytes(kAppointmentsFile, "2024-03-09;Cine\r\nmala\r\n");
  WriteFileBytes(kNotesFile, "notas\r\n");
  Start();
  EXPECT_EQ(Reported(), std::vector<std::string>{"'//mala' is not a valid date."});
  EXPECT_EQ(frmTarvel->mmoNotas.Text(), "notas\r\n");
  EXPECT_EQ(frmTarvel->Caption(), "5 marzo 2024");
  EXPECT_EQ(frmTarvel->lstCalendario.Items.Count(), 1);
  Exit();
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-09;Cine\r\nmala\r\n");
}

// A sync tool changes both files while the diary runs; the exit save keeps its changes and the
// window's.
TEST_F(StartAndExitTest, ChangesMadeOutsideWhileRunningSurviveTheExitSave) {
  WriteDiary();
  Start();
  frmTarvel->lstCalendario.SetItemIndex(1);
  frmTarvel->spdEliminarClick(nullptr);  // Cine
  frmTarvel->mmoNotas.SetText("comprar pan\r\nregalo\r\n");
  ChangeFileOutside(kAppointmentsFile,
                    "2024-03-05;Dentista\r\n2024-03-09;Cine\r\n2024-03-20;Desde el móvil\r\n");
  ChangeFileOutside(kNotesFile, "comprar pan\r\nllamar\r\n");
  Exit();
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile),
            "2024-03-05;Dentista\r\n2024-03-20;Desde el móvil\r\n");
  EXPECT_EQ(ReadFileBytes(kNotesFile), "comprar pan\r\nregalo\r\nllamar\r\n");
}

// The desktop session ends while the loop runs. Both cases in one go, in this order: the first
// ends the loop without closing the main window, the second closes it, after which the
// application runs no loop again.
TEST_F(StartAndExitTest, TheSessionsEndRunsTheExitSequence) {
  WriteDiary();
  Start();
  frmTarvel->Show();
  frmTarvel->mmoNotas.SetText("escrito antes del cierre");
  frmTarvel->spdEliminar.Click();  // the day's first appointment, selected at start-up
  std::string notesWhenAnswered;
  QTimer::singleShot(0, [&] {
    EndOfSession();
    // The session manager is answered now and may end the process at once.
    notesWhenAnswered = ReadFileBytes(kNotesFile);
    if (frmTarvel) QCoreApplication::quit();  // not ended as it should be: fail, do not hang
  });
  Application.Run();
  EXPECT_EQ(notesWhenAnswered, "escrito antes del cierre");
  EXPECT_EQ(frmTarvel, nullptr) << "the windows are destroyed";
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-09;Cine\r\n");
  EXPECT_TRUE(reports.empty());

  // With a box up, the box goes first and the main window closes the normal way; the program
  // entry then destroys the windows, which runs the exit sequence.
  Start();
  frmTarvel->Show();
  frmTarvel->mmoNotas.SetText("con una caja delante");
  SetMessageBoxAnswerer({});
  bool boxWent = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      EndOfSession();
      boxWent = !box->isVisible();
      if (!boxWent) {
        box->close();  // fail, do not hang
        Application.Terminate();
      }
    });
    Application.MessageBox("Hay citas caducadas", "", 64);
  });
  Application.Run();
  RecordBoxes();
  EXPECT_TRUE(boxWent);
  ASSERT_NE(frmTarvel, nullptr);
  EXPECT_FALSE(frmTarvel->Visible()) << "closed";
  EXPECT_EQ(ReadFileBytes(kNotesFile), "escrito antes del cierre") << "not yet saved";
  Exit();
  EXPECT_EQ(ReadFileBytes(kNotesFile), "con una caja delante");
  EXPECT_TRUE(reports.empty());
}

// A data file or the folder that the user may not read or write: what it stops is reported, at
// start and at exit, and every other file is still read and written. Each case starts on the
// same diary, makes the same three changes (the notes, the window's top, the day's first
// appointment deleted), and says what each file holds after the exit.
struct DeniedAccess {
  const char* name;
  const char* path;  // what is made unreachable: a data file, or "." for the folder
  mode_t mode;
  bool positionBefore;  // whether the diary has a position file at start
  int reportsAtStart;   // "File access denied." reports at start, then in all after the exit
  int reportsInAll;
  std::optional<std::string> position;  // after the exit; none: the file is not there
  std::string notes;
  std::string appointments;
  // The notes the window held, reported as rescued after the exit's reports; none: no rescue.
  std::optional<std::string> rescuedNotes = std::nullopt;
};

void PrintTo(const DeniedAccess& c, std::ostream* out) {
  *out << c.name;
}

class DeniedAccessTest : public StartAndExitTest,
                         public testing::WithParamInterface<DeniedAccess> {};

TEST_P(DeniedAccessTest, StopsOnlyWhatItDenies) {
  TARVEL_RUN_UNPRIVILEGED();
  const DeniedAccess& c = GetParam();
  WriteDiary();
  if (c.positionBefore) WriteFileBytes(kPositionFile, "100\r\n100\r\n");
  ASSERT_EQ(chmod(c.path, c.mode), 0);
  Start();
  const std::vector<std::string> denied(c.reportsAtStart, "File access denied.");
  EXPECT_EQ(Reported(), denied);
  EXPECT_EQ(frmTarvel->lstCalendario.Items.Count(), 2);
  EXPECT_EQ(frmTarvel->Caption(), "5 marzo 2024");
  frmTarvel->mmoNotas.SetText("nuevas");
  frmTarvel->SetTop(50);
  frmTarvel->spdEliminar.Click();  // the day's first appointment, selected at start-up
  Exit();
  std::vector<std::string> atExit(c.reportsInAll, "File access denied.");
  if (c.rescuedNotes) atExit.push_back("rescued Tarvel.ddt: " + *c.rescuedNotes);
  EXPECT_EQ(Reported(), atExit);
  ExpectErrorReportsLookRight();
  ASSERT_EQ(chmod(c.path, std::string(c.path) == "." ? 0755 : 0600), 0);
  if (c.position)
    EXPECT_EQ(ReadFileBytes(kPositionFile), *c.position);
  else
    EXPECT_FALSE(FileExists(kPositionFile));
  EXPECT_EQ(ReadFileBytes(kNotesFile), c.notes);
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), c.appointments);
}

INSTANTIATE_TEST_SUITE_P(
    FileOrFolder, DeniedAccessTest,
    testing::Values(DeniedAccess{"ReadOnlyPositionFile", kPositionFile, 0444, true, 0, 1,
                                 "100\r\n100\r\n", "nuevas", "2024-03-09;Cine\r\n"},
                    DeniedAccess{"ReadOnlyNotesFile", kNotesFile, 0444, false, 0, 1,
                                 "50\r\n349\r\n", "comprar pan\r\n", "2024-03-09;Cine\r\n",
                                 "nuevas"},
                    // Never overwritten: what it holds was not read.
                    DeniedAccess{"UnreadableNotesFile", kNotesFile, 0200, false, 1, 2,
                                 "50\r\n349\r\n", "comprar pan\r\n", "2024-03-09;Cine\r\n",
                                 "nuevas"},
                    // No position file can be made there; the data files themselves may be written,
                    // so they are, in place.
                    DeniedAccess{"FolderThatMayNotBeWritten", ".", 0555, false, 1, 2, std::nullopt,
                                 "nuevas", "2024-03-09;Cine\r\n"}),
    [](const testing::TestParamInfo<DeniedAccess>& info) { return std::string(info.param.name); });

// A FIFO (or a socket, or a device) named like a data file blocks nothing: its open is refused
// at once with "File access denied", and the other files are read and written as ever.
TEST_F(StartAndExitTest, AFifoNamedLikeADataFileIsRefusedAndTheOthersStillWork) {
  for (const char* fifo : {kPositionFile, kNotesFile, kAppointmentsFile}) {
    SCOPED_TRACE(fifo);
    WriteDiary();
    WriteFileBytes(kPositionFile, "100\r\n100\r\n");
    std::remove(fifo);
    ASSERT_EQ(mkfifo(fifo, 0600), 0);
    reports.clear();
    Start();
    EXPECT_EQ(Reported(), std::vector<std::string>{"File access denied."});
    frmTarvel->mmoNotas.SetText("nueva nota\r\n");
    frmTarvel->SetTop(50);
    Exit();
    std::vector<std::string> expected{"File access denied.", "File access denied."};
    // What the window held of a data file goes to a rescue file: the notes as typed, and of the
    // appointments none, since their load found no file to read.
    if (fifo == kNotesFile) expected.push_back("rescued Tarvel.ddt: nueva nota\r\n");
    if (fifo == kAppointmentsFile) expected.push_back("rescued Calendario.ddt: ");
    EXPECT_EQ(Reported(), expected);
    struct stat st {};
    ASSERT_EQ(stat(fifo, &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it is";
    if (fifo != kPositionFile) {
      EXPECT_EQ(ReadFileBytes(kPositionFile), "50\r\n100\r\n");
    }
    if (fifo != kNotesFile) {
      EXPECT_EQ(ReadFileBytes(kNotesFile), "nueva nota\r\n");
    }
    if (fifo != kAppointmentsFile) {
      EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-05;Dentista\r\n2024-03-09;Cine\r\n");
    }
    std::remove(fifo);
  }
}

}  // namespace
