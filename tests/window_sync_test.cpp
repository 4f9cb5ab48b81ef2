// SPDX-License-Identifier: MIT
// The running window's sync: a folder without a set-up starts none; one whose syncs keep failing
// shows a single box for the whole streak, while the window goes on answering; a diary emptied
// at once empties the server only when the box that asks is answered yes.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cstdlib>

#include "caldav/CalendarSync.h"
#include "caldav/DiaryFileSide.h"
#include "caldav/SyncSetup.h"
#include "platform/controls/Application.h"
#include "support/MainWindowFixture.h"
#include "support/MemoryCalendarServer.h"
#include "ui/WindowSync.h"

namespace {

class WindowSyncTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    config_ = dir.Path() / "config";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    // No secret store answers: every sync fails at once, with no server involved.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  }
  void TearDown() override {
    StopWindowSync();
    SetWindowSyncServerForTesting(nullptr);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    MainWindowTest::TearDown();
  }

  int SyncBoxes() const {
    int boxes = 0;
    for (const ShownMessage& m : messages)
      if (m.text.find("No se pudo sincronizar") != std::string::npos) ++boxes;
    return boxes;
  }

  std::filesystem::path config_;
};

TEST_F(WindowSyncTest, AFolderWithoutASetUpStartsNoSync) {
  window->FormCreate(window.get());
  QTest::qWait(1500);
  EXPECT_EQ(SyncBoxes(), 0);
  EXPECT_FALSE(std::filesystem::exists(config_));
}

TEST_F(WindowSyncTest, SyncsThatKeepFailingShowOneBoxForTheStreak) {
  SaveSyncSetup(".", {"http://127.0.0.1:9/alicia/diario/", "alicia", ""});
  window->FormCreate(window.get());
  ASSERT_TRUE(QTest::qWaitFor([this] { return SyncBoxes() > 0; }, 10000));
  EXPECT_EQ(messages.back().style & 0xF0u, 0x30u) << "a warning";
  // Each write of the file asks for another sync, and each fails again.
  for (int i = 0; i < 2; ++i) {
    ChangeFileOutside("Calendario.ddt", "2099-01-0" + std::to_string(i + 1) + ";Cita\r\n");
    QTest::qWait(2600);
  }
  EXPECT_EQ(SyncBoxes(), 1);
}

// Two lines in step with the server, then the file emptied, as `: > Calendario.ddt` does.
class EmptiedDiaryTest : public WindowSyncTest {
 protected:
  void SetUp() override {
    WindowSyncTest::SetUp();
    SaveSyncSetup(".", {kAddress.toString().toStdString(), "alicia", ""});
    WriteFileBytes("Calendario.ddt", "2024-04-01;Uno\r\n2024-04-02;Dos\r\n");
    DiaryFileSide file;
    SyncCalendar({".", kAddress, "alicia", "", {}, nullptr, false}, file, server);
    ASSERT_EQ(server.Count(), 2u);
    WriteFileBytes("Calendario.ddt", "");
    SetWindowSyncServerForTesting(&server);
  }

  // Answers the question with `answer`, every other box with OK.
  void AnswerTheQuestion(int answer) {
    SetMessageBoxAnswerer(
        [this, answer](const std::string& text, const std::string& caption, unsigned style) {
          messages.push_back({text, caption, style});
          return (style & 0xFu) == 4u ? answer : 1;
        });
  }

  int Questions() const {
    int asked = 0;
    for (const ShownMessage& m : messages)
      if ((m.style & 0xFu) == 4u && m.text.find("tiene 2") != std::string::npos) ++asked;
    return asked;
  }

  const QUrl kAddress{"http://127.0.0.1:9/alicia/diario/"};
  MemoryCalendarServer server{kAddress};
};

TEST_F(EmptiedDiaryTest, AnsweredYesTheServerLosesTheLinesToo) {
  AnswerTheQuestion(6);
  window->FormCreate(window.get());
  ASSERT_TRUE(QTest::qWaitFor([this] { return server.Count() == 0; }, 10000));
  EXPECT_EQ(Questions(), 1);
  EXPECT_EQ(SyncBoxes(), 0);
}

TEST_F(EmptiedDiaryTest, AnsweredNoTheServerKeepsThemAndIsNotAskedAgainAtOnce) {
  AnswerTheQuestion(7);
  window->FormCreate(window.get());
  ASSERT_TRUE(QTest::qWaitFor([this] { return Questions() == 1; }, 10000));
  ChangeFileOutside("Calendario.ddt", "");
  QTest::qWait(2600);
  EXPECT_EQ(server.Count(), 2u);
  EXPECT_EQ(Questions(), 1);
}

TEST_F(WindowSyncTest, ANewDayBringsTheNextLineOfARecurringEventAtOnce) {
  const QUrl address("http://127.0.0.1:9/alicia/diario/");
  MemoryCalendarServer server{address};
  // The sync's thread ends before the server it talks to goes, however the test ends.
  struct SyncStopped {
    ~SyncStopped() { StopWindowSync(); }
  } stopped;
  server.Put("diaria",
             "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//prueba//telefono//ES\r\n"
             "BEGIN:VEVENT\r\nUID:diaria\r\nDTSTAMP:20240101T000000Z\r\n"
             "DTSTART;VALUE=DATE:20240301\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Diaria\r\n"
             "END:VEVENT\r\nEND:VCALENDAR\r\n");
  SaveSyncSetup(".", {address.toString().toStdString(), "alicia", ""});
  SetWindowSyncServerForTesting(&server);
  window->FormCreate(window.get());
  const auto holds = [this](const std::string& line) {
    const std::vector<std::string> lines = Lines(window->lstCalendarioOculto);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds("2026-03-04;Diaria"); }, 10000));
  EXPECT_FALSE(holds("2026-03-05;Diaria"));
  SetClockForTesting(EncodeDate(2024, 3, 6) + 0.01);
  CheckWindowSyncDayForTesting();
  EXPECT_TRUE(QTest::qWaitFor([&] { return holds("2026-03-05;Diaria"); }, 5000));
}

}  // namespace
