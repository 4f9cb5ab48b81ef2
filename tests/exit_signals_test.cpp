// SPDX-License-Identifier: MIT
// SIGTERM, SIGHUP and SIGINT end every box: one up before the message loop runs (a second start's
// "ya está abierto", the start-up's "Hay citas caducadas") ends at once, and a start asked to end
// goes on to its exit sequence, saving as any exit does, without a further box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/ExitSignals.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FormatSettings.h"
#include "support/BookFixture.h"
#include "support/MainWindowFixture.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"

namespace {

namespace fs = std::filesystem;

class ExitSignalsTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    Application.Title = "Mi tarvel";
    InstallExitSignals();
  }
  void TearDown() override {
    Application.DestroyForms();
    frmTarvel = nullptr;
    SetMessageBoxAnswerer({});
    BookTest::TearDown();
  }
  // The signal comes once the box is up; a box still up a few seconds later is closed, so a
  // failing test does not hang.
  void SignalOnceABoxIsUp(int signal) {
    boxWasUp = false;
    QTimer::singleShot(50, qApp, [this, signal] {
      boxWasUp = QApplication::activeModalWidget() != nullptr;
      std::raise(signal);
    });
    QTimer::singleShot(5000, qApp, [] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "the box is still up";
        box->close();
      }
    });
  }

  bool boxWasUp = false;
};

TEST_F(ExitSignalsTest, ABoxUpBeforeTheLoopEndsOnEachExitSignal) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    SignalOnceABoxIsUp(signal);
    Application.MessageBox(Ansi("Mi Tarvel ya está abierto en esta carpeta."), "Mi tarvel", 64);
    EXPECT_TRUE(boxWasUp);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Application.Ending());
    // No further box holds the ending up.
    std::vector<std::string> shown;
    SetMessageBoxAnswerer([&](const std::string& text, const std::string&, unsigned) {
      shown.push_back(text);
      return 1;
    });
    Application.MessageBox("otra", "Mi tarvel", 64);
    EXPECT_TRUE(shown.empty());
    SetMessageBoxAnswerer({});
    Application.DestroyForms();
    EXPECT_FALSE(Application.Ending()) << "the ending is over once the windows are gone";
  }
}

// "Hay citas caducadas" is up during the window's creation, before the loop: the signal ends it,
// the start goes on, and the exit sequence saves what the window holds (the past line leaves the
// file, as at any exit). The exit's error box is not shown, and its rescue file is made.
TEST_F(ExitSignalsTest, ASignalDuringAStartUpBoxGoesOnToTheExitSequence) {
  WriteFileBytes(kAppointmentsFile, "2024-03-01;pasada\r\n2024-03-09;Cine\r\n");
  WriteFileBytes(kNotesFile, "comprar pan\r\n");
  SignalOnceABoxIsUp(SIGTERM);
  Application.CreateForm(frmTarvel);
  EXPECT_TRUE(boxWasUp);
  EXPECT_EQ(frmTarvel->Caption(), "5 marzo 2024") << "the start went on after the box";
  ASSERT_TRUE(Application.Ending());
  frmTarvel->mmoNotas.SetText("comprar pan\r\nleche\r\n");
  fs::remove(kNotesFile);
  fs::create_directory(kNotesFile);
  std::vector<std::string> shown;
  SetMessageBoxAnswerer([&](const std::string& text, const std::string&, unsigned) {
    shown.push_back(text);
    return 1;
  });
  Application.DestroyForms();
  frmTarvel = nullptr;
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile), "2024-03-09;Cine\r\n");
  std::vector<std::string> rescued;
  for (const auto& f : fs::directory_iterator(dir.StatePath() / "mi-tarvel" / "rescue"))
    rescued.push_back(ReadFileBytes(f.path()));
  EXPECT_EQ(rescued, std::vector<std::string>{"comprar pan\r\nleche\r\n"});
}

}  // namespace
