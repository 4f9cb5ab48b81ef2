// SPDX-License-Identifier: MIT
// The running window's sync: a folder without a set-up starts none; one whose syncs keep failing
// shows a single box for the whole streak, while the window goes on answering.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "caldav/SyncSetup.h"
#include "support/MainWindowFixture.h"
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

}  // namespace
