// SPDX-License-Identifier: MIT
// A write of a data file that fails never costs what the window held: at the exit, at an
// addition and at a new date, it goes to a rescue file under $XDG_STATE_HOME/mi-tarvel/rescue/
// first, and the error's box is followed by one that names the file (or says that the rescue
// failed too).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "book/DiaryFiles.h"
#include "platform/controls/Application.h"
#include "platform/controls/InputBox.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileFaults.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/RescueFile.h"
#include "support/BookFixture.h"
#include "support/MainWindowFixture.h"
#include "support/Unprivileged.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr unsigned kStop = 16;
constexpr unsigned kInformation = 64;

struct RescueFile {
  std::string name;
  std::string bytes;
  unsigned mode;
};

class RescueTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    Application.Title = "Mi tarvel";
    SetMessageBoxAnswerer(
        [this](const std::string& text, const std::string& caption, unsigned style) {
          boxes.push_back({text, caption, style});
          return 1;
        });
    SetInputBoxAnswerer([this](const std::string&, const std::string&,
                               const std::string&) -> std::optional<std::string> {
      if (answers.empty()) return std::nullopt;
      std::string answer = answers.front();
      answers.pop_front();
      return answer;
    });
    WriteFileBytes(kAppointmentsFile, "2024-03-01;pasada\r\n2024-03-05;Dentista\r\n");
    WriteFileBytes(kNotesFile, "comprar pan\r\n");
  }
  void TearDown() override {
    if (frmTarvel) Application.DestroyForms();
    frmTarvel = nullptr;
    SetMessageBoxAnswerer({});
    SetInputBoxAnswerer({});
    BookTest::TearDown();
  }

  void Start() {
    Application.CreateForm(frmTarvel);
    boxes.clear();
  }
  void Exit() {
    Application.DestroyForms();
    frmTarvel = nullptr;
  }
  fs::path Folder() const { return dir.StatePath() / "mi-tarvel" / "rescue"; }
  // The rescue files, oldest name first.
  std::vector<RescueFile> Rescued() const {
    std::vector<RescueFile> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
      struct stat st {};
      stat(entry.path().c_str(), &st);
      files.push_back(
          {entry.path().filename().string(), ReadFileBytes(entry.path()), st.st_mode & 07777});
    }
    std::sort(files.begin(), files.end(),
              [](const RescueFile& a, const RescueFile& b) { return a.name < b.name; });
    return files;
  }
  // The box that names a rescue file: right after the error's own, the same caption.
  void ExpectNoticeOf(std::size_t box, const std::string& file, const std::string& rescueName) {
    ASSERT_LT(box, boxes.size());
    EXPECT_EQ(boxes[box].text, Ansi("No se pudo guardar ") + file +
                                   Ansi(". Lo que tenía la ventana está en ") +
                                   (Folder() / rescueName).string());
    EXPECT_EQ(boxes[box].caption, "Mi tarvel");
    EXPECT_EQ(boxes[box].style, kInformation);
  }

  std::vector<ShownMessage> boxes;
  std::deque<std::string> answers;
};

// The audit's case: both data files replaced by folders while the window runs. The typed notes and
// the appointment added are in the rescue files once the boxes are dismissed.
TEST_F(RescueTest, WhatTheWindowHeldAtTheExitIsInTheRescueFiles) {
  Start();
  frmTarvel->mmoNotas.SetText("comprar pan\r\nllamar a Ana");
  answers.push_back("Cine");
  frmTarvel->spdNuevoClick(nullptr);
  fs::remove(kAppointmentsFile);
  fs::remove(kNotesFile);
  fs::create_directory(kAppointmentsFile);
  fs::create_directory(kNotesFile);
  Exit();

  const std::vector<RescueFile> rescued = Rescued();
  ASSERT_EQ(rescued.size(), 2u);
  // Named after the folder, the time and the file; readable by the user alone.
  const std::string folderPart = RescueFileName(fs::current_path(), "", 0).substr(0, 10);
  for (const RescueFile& f : rescued) {
    EXPECT_EQ(f.mode, 0600u) << f.name;
    EXPECT_TRUE(f.name.starts_with(folderPart)) << f.name;
  }
  const RescueFile& citas = rescued[0].name.ends_with("_Calendario.ddt") ? rescued[0] : rescued[1];
  const RescueFile& notas = &citas == &rescued[0] ? rescued[1] : rescued[0];
  EXPECT_EQ(citas.bytes, "2024-03-05;Cine\r\n2024-03-05;Dentista\r\n");
  EXPECT_TRUE(notas.name.ends_with("_Tarvel.ddt")) << notas.name;
  EXPECT_EQ(notas.bytes, "comprar pan\r\nllamar a Ana");

  // Each error's box, then the box that names its rescue file.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "File access denied.");
  EXPECT_EQ(boxes[0].style & 0xF0u, kStop);
  ExpectNoticeOf(1, kNotesFile, notas.name);
  EXPECT_EQ(boxes[2].text, "File access denied.");
  ExpectNoticeOf(3, kAppointmentsFile, citas.name);

  struct stat st {};
  ASSERT_EQ(stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// An addition and a new date whose write fails: the line the command added is in the rescue file
// (the window takes it out again, as the command failed), and the rescue's box follows the error's.
TEST_F(RescueTest, AnAdditionOrANewDateWhoseWriteFailsLeavesItsLineInARescueFile) {
  Start();
  answers.push_back("Cine");
  FailFileOperation(FileOp::Rename, ENOSPC);
  frmTarvel->spdNuevo.Click();
  frmTarvel->lstCalendarioViejo.SetItemIndex(0);
  answers.push_back("09/03/2024");
  FailFileOperation(FileOp::Write, EIO);
  frmTarvel->spdModificarFecha.Click();

  // Two of the same second: the second's name tells it apart.
  std::vector<RescueFile> rescued = Rescued();
  ASSERT_EQ(rescued.size(), 2u);
  if (rescued[0].bytes.find("pasada") != std::string::npos) std::swap(rescued[0], rescued[1]);
  EXPECT_EQ(rescued[0].bytes, "2024-03-05;Cine\r\n2024-03-05;Dentista\r\n");
  EXPECT_EQ(rescued[1].bytes, "2024-03-05;Dentista\r\n2024-03-09;pasada\r\n");
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "I/O error 28.");
  ExpectNoticeOf(1, kAppointmentsFile, rescued[0].name);
  EXPECT_EQ(boxes[2].text, "I/O error 5.");
  ExpectNoticeOf(3, kAppointmentsFile, rescued[1].name);
  EXPECT_EQ(LinesOf(frmTarvel->lstCalendarioOculto.Items), Texts{"2024-03-05;Dentista"});
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-01;pasada\r\n2024-03-05;Dentista\r\n");
}

// A write that fails because the file could not be read (its unread part would be lost) rescues
// what the window holds; a file the user may not write at all, the same.
TEST_F(RescueTest, NotesThatMayNotBeReadOrWrittenAreRescuedAtTheExit) {
  TARVEL_RUN_UNPRIVILEGED();
  for (const mode_t mode : {0200, 0400}) {
    SCOPED_TRACE(mode);
    fs::remove_all(Folder());
    chmod(kNotesFile, 0600);
    WriteFileBytes(kNotesFile, "comprar pan\r\n");
    chmod(kNotesFile, mode);
    Start();
    frmTarvel->mmoNotas.SetText("escritas hoy\r\n");
    Exit();
    const std::vector<RescueFile> rescued = Rescued();
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(rescued[0].bytes, "escritas hoy\r\n");
    ASSERT_EQ(boxes.size(), 2u);
    ExpectNoticeOf(1, kNotesFile, rescued[0].name);
  }
}

// When the rescue file cannot be made either, the box says so, with the stop icon and the why.
TEST_F(RescueTest, ARescueThatFailsTooIsReported) {
  WriteFileBytes("no-es-carpeta", "");
  setenv("XDG_STATE_HOME", (dir.Path() / "no-es-carpeta").c_str(), 1);
  Start();
  fs::remove(kNotesFile);
  fs::create_directory(kNotesFile);
  Exit();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "File access denied.");
  EXPECT_EQ(boxes[1].text,
            Ansi("No se pudo guardar Tarvel.ddt ni hacer una copia de rescate en ") +
                (dir.Path() / "no-es-carpeta/mi-tarvel/rescue").string() + Ansi(" («") +
                (dir.Path() / "no-es-carpeta").string() +
                Ansi("» no es una carpeta). Lo que tenía la ventana no está guardado."));
  EXPECT_EQ(boxes[1].style, kStop);
}

// An unusable state folder says nothing at the start (nothing could have been kept there), only
// when a rescue is needed.
TEST_F(RescueTest, AnUnusableStateFolderShowsNoBoxAtTheStart) {
  WriteFileBytes("no-es-carpeta", "");
  setenv("XDG_STATE_HOME", (dir.Path() / "no-es-carpeta").c_str(), 1);
  EXPECT_TRUE(RepairDiaryFiles().empty());
  Start();
  Exit();
  EXPECT_EQ(boxes.size(), 0u);
}

// A close the user asked for, whose write and rescue both fail, leaves the window open with what
// it held and says so; once the file can be written, the next close saves it. A signal's close
// goes on all the same, its boxes' texts on standard error.
TEST_F(RescueTest, ACloseWhoseWriteAndRescueFailKeepsTheWindowOpen) {
  WriteFileBytes("no-es-carpeta", "");
  setenv("XDG_STATE_HOME", (dir.Path() / "no-es-carpeta").c_str(), 1);
  Start();
  frmTarvel->Show();
  frmTarvel->mmoNotas.SetText("escritas hoy\r\n");
  fs::remove(kNotesFile);
  fs::create_directory(kNotesFile);
  frmTarvel->Close();
  EXPECT_TRUE(frmTarvel->Visible());
  EXPECT_EQ(frmTarvel->mmoNotas.Text(), "escritas hoy\r\n");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "File access denied.");
  EXPECT_TRUE(boxes[1].text.starts_with(Ansi("No se pudo guardar Tarvel.ddt ni hacer una copia")))
      << boxes[1].text;
  EXPECT_EQ(boxes[2].text,
            Ansi("La ventana sigue abierta con todo lo que tenía, porque no se ha podido guardar. "
                 "Cópielo a otro sitio o libere el disco, y vuelva a cerrarla."));

  fs::remove(kNotesFile);
  boxes.clear();
  frmTarvel->Close();
  EXPECT_FALSE(frmTarvel->Visible());
  EXPECT_EQ(boxes.size(), 0u);
  EXPECT_EQ(ReadFileBytes(kNotesFile), "escritas hoy\r\n");
  Exit();
  EXPECT_EQ(ReadFileBytes(kNotesFile), "escritas hoy\r\n") << "written once, at the close";

  Start();
  frmTarvel->Show();
  frmTarvel->mmoNotas.SetText("otras\r\n");
  fs::remove(kNotesFile);
  fs::create_directory(kNotesFile);
  testing::internal::CaptureStderr();
  Application.RequestClose();
  Exit();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(boxes.empty());
  EXPECT_NE(told.find("No se pudo guardar Tarvel.ddt"), std::string::npos) << told;
}

TEST(RescueFileName, TellsTheFolderTheTimeAndTheFile) {
  const std::time_t when = 1709640000;  // 2024-03-05 12:00:00 UTC
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(RescueFileName("/home/ana/diario", "Calendario.ddt", when),
            "home-ana-diario_2024-03-05_12-00-00_Calendario.ddt");
  EXPECT_EQ(RescueFileName("/home/ana/diario", "Tarvel.ddt", when, 3),
            "home-ana-diario_2024-03-05_12-00-00-3_Tarvel.ddt");
  EXPECT_EQ(RescueFileName("/", "Tarvel.ddt", when), "-_2024-03-05_12-00-00_Tarvel.ddt");
  // A long path keeps its end, and the name stays a name the system takes.
  const std::string deep = "/" + std::string(300, 'a') + "/fin";
  const std::string name = RescueFileName(deep, "Calendario.ddt", when);
  EXPECT_LE(name.size(), 255u);
  EXPECT_TRUE(name.starts_with("aaaa")) << name;
  EXPECT_NE(name.find("a-fin_2024"), std::string::npos) << name;
  unsetenv("TZ");
  tzset();
}

}  // namespace
