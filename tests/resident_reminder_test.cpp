// SPDX-License-Identifier: MIT
// The resident reminder against the tests' own notification service on a private bus: the day's
// notification, a reminder before each appointment with a time, its snooze, the new day, and
// the diary followed as it changes. Times move through the clock's seam; nothing waits for them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonArray>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/TextFile.h"
#include "reminders/DayChangeReminder.h"
#include "reminders/ResidentReminder.h"
#include "reminders/ResidentReminderLock.h"
#include "support/BookFixture.h"
#include "support/NotificationBus.h"

namespace {

using namespace std::chrono_literals;

TDateTime At(int day, int hour, int minute) {
  return EncodeDate(2024, 3, day) + (hour * 60 + minute) / (24.0 * 60);
}

class ResidentReminderTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    SetClockForTesting(At(5, 12, 0));
    // The locks go to a runtime folder of the test's own.
    const std::string runtime = (dir.Path() / "run").string();
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    if (oldRuntime_)
      ::setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    BookTest::TearDown();
  }
  std::function<QDBusConnection()> BusOf(const NotificationBus& bus) {
    return [this, address = bus.Address()] {
      ++connections;
      return QDBusConnection::connectToBus(address,
                                           QString("resident-%1-%2").arg(address).arg(connections));
    };
  }
  std::function<void(const QString&)> Opener() {
    return [this](const QString&) { ++opened; };
  }
  template <class Pred>
  bool Until(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!pred() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return pred();
  }
  // Lets the service's answers and signals in, with no condition to wait for.
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + 400ms;
    Until([end] { return std::chrono::steady_clock::now() > end; });
  }
  void MoveTo(TDateTime when, ResidentReminder& reminder) {
    SetClockForTesting(when);
    reminder.Check();
  }
  static QStringList Summaries(const NotificationBus& bus) {
    QStringList summaries;
    for (const QJsonObject& n : bus.Notifications()) summaries << n["summary"].toString();
    return summaries;
  }

  int connections = 0;
  int opened = 0;

 private:
  std::optional<std::string> oldRuntime_;
};

TEST_F(ResidentReminderTest, RemindsBeforeEachTimedAppointmentAndAgainWhenPostponed) {
  WriteFileBytes("Calendario.ddt",
                 Ansi("2024-03-05;10:30 Dentista\r\n2024-03-05;13:00 Comida con Ana\r\n"
                      "2024-03-05;Sin hora\r\n2024-03-06;00:05 Tren\r\n"));
  NotificationBus bus({"--invoke", "posponer"});
  ResidentReminder reminder(10min, BusOf(bus), Opener());
  reminder.Start();
  // Today's notification at once; the 10:30 is long gone and not reminded.
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 1; }));
  EXPECT_EQ(bus.Notifications()[0]["summary"], "Hoy: 3 citas");
  ASSERT_TRUE(reminder.NextDue());
  EXPECT_DOUBLE_EQ(*reminder.NextDue(), At(5, 12, 50));

  MoveTo(At(5, 12, 49), reminder);
  Settle();
  EXPECT_EQ(bus.Notifications().size(), 1u);
  MoveTo(At(5, 12, 50), reminder);
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 2; }));
  const QJsonObject timed = bus.Notifications()[1];
  EXPECT_EQ(timed["summary"], "13:00 Comida con Ana");
  EXPECT_EQ(timed["actions"].toArray(),
            (QJsonArray{"default", "Abrir", "abrir", "Abrir", "posponer", "Posponer 10 min"}));
  EXPECT_EQ(timed["expire_timeout"], 0);

  // "Posponer 10 min" was chosen: ten minutes later, the same again, and again after that.
  ASSERT_TRUE(Until([&] { return reminder.NextDue() && *reminder.NextDue() < At(5, 23, 0); }));
  MoveTo(At(5, 12, 59), reminder);
  Settle();
  EXPECT_EQ(bus.Notifications().size(), 2u);
  MoveTo(At(5, 13, 0) + 1e-6, reminder);
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 3; }));
  EXPECT_EQ(bus.Notifications()[2]["summary"], "13:00 Comida con Ana");

  // Tomorrow's first minutes are reminded tonight; then the new day's notification.
  MoveTo(At(5, 23, 55), reminder);
  ASSERT_TRUE(Until([&] { return Summaries(bus).contains("00:05 Tren"); }));
  MoveTo(At(6, 0, 0) + 1e-6, reminder);
  ASSERT_TRUE(Until([&] { return Summaries(bus).contains("Hoy: 1 cita"); }));
  EXPECT_EQ(Summaries(bus).count("00:05 Tren"), 1) << "not twice";
  EXPECT_EQ(opened, 0);
}

TEST_F(ResidentReminderTest, OpenOnATimedReminderOpensTheWindow) {
  WriteFileBytes("Calendario.ddt", "2024-03-05;12:05 Llamar\r\n");
  NotificationBus bus({"--invoke", "abrir"});
  ResidentReminder reminder(0min, BusOf(bus), Opener());
  reminder.Start();
  MoveTo(At(5, 12, 5), reminder);
  ASSERT_TRUE(Until([&] { return opened == 2; }));  // the day's, then the reminder's
  EXPECT_EQ(Summaries(bus), (QStringList{"Hoy: 1 cita", "12:05 Llamar"}));
}

TEST_F(ResidentReminderTest, FollowsTheDiaryAndNeverRemindsTwice) {
  NotificationBus bus({"--close-after", "-1"});
  ResidentReminder reminder(10min, BusOf(bus), Opener());
  reminder.Start();
  EXPECT_FALSE(reminder.NextDue());
  // The window, an editor or a sync writes the diary: the folder's watch sees it.
  WriteFileBytes("Calendario.ddt", Ansi("2024-03-05;12:30 Café\r\n"));
  ASSERT_TRUE(Until([&] { return reminder.NextDue().has_value(); }));
  EXPECT_DOUBLE_EQ(*reminder.NextDue(), At(5, 12, 20));
  MoveTo(At(5, 12, 21), reminder);
  ASSERT_TRUE(Until([&] { return Summaries(bus).contains(FromCp1252(Ansi("12:30 Café"))); }));

  // Another write: the new line is planned, the one already shown is not shown again.
  WriteFileBytes("Calendario.ddt", Ansi("2024-03-05;12:30 Café\r\n2024-03-05;12:40 Tren\r\n"));
  ASSERT_TRUE(Until([&] { return reminder.NextDue() == At(5, 12, 30); }));
  MoveTo(At(5, 12, 30), reminder);
  ASSERT_TRUE(Until([&] { return Summaries(bus).contains("12:40 Tren"); }));
  EXPECT_EQ(Summaries(bus).size(), 2);

  // A line taken out is no longer reminded.
  WriteFileBytes("Calendario.ddt", Ansi("2024-03-05;12:30 Café\r\n"));
  ASSERT_TRUE(Until([&] { return !reminder.NextDue().has_value(); }));
}

TEST_F(ResidentReminderTest, WithoutABusOrAServiceItWaitsAndTriesAgain) {
  WriteFileBytes("Calendario.ddt", "2024-03-05;Dentista\r\n");
  NotificationBus bus;
  bool busThere = false;
  ResidentReminder reminder(
      10min,
      [&] {
        ++connections;
        return QDBusConnection::connectToBus(
            busThere ? bus.Address() : QString("unix:path=/nonexistent/bus"),
            QString("late-%1").arg(connections));
      },
      Opener());
  testing::internal::CaptureStderr();
  reminder.Start();
  reminder.RetryNow();  // still none: said once only
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "mi-tarvel: no hay bus de sesión de D-Bus; se intentará más tarde.\n");
  busThere = true;
  reminder.RetryNow();
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 1; }));
  EXPECT_EQ(bus.Notifications()[0]["summary"], "Hoy: 1 cita");
}

TEST_F(ResidentReminderTest, AnUnreadableDiaryIsNotifiedOnce) {
  std::filesystem::create_directory("Calendario.ddt");
  NotificationBus bus;
  ResidentReminder reminder(10min, BusOf(bus), Opener());
  testing::internal::CaptureStderr();
  reminder.Start();
  reminder.Reread();
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 1; }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "mi-tarvel: Calendario.ddt: File access denied (es una carpeta)\n");
  EXPECT_EQ(bus.Notifications()[0]["summary"], "No se puede leer Calendario.ddt");
}

TEST_F(ResidentReminderTest, ADiaryBeingWrittenIsReadOnceTheWriteIsDone) {
  WriteFileBytes("Calendario.ddt", "2024-03-05;Antes\r\n");
  NotificationBus bus;
  ResidentReminder reminder(10min, BusOf(bus), Opener());
  std::optional<TextFile> write(std::in_place, "Calendario.ddt");
  write->Rewrite();
  testing::internal::CaptureStderr();
  reminder.Start();
  Settle();
  // No error, no notification of what the write is replacing.
  EXPECT_TRUE(bus.Notifications().empty());
  write->WriteLn("2024-03-05;Dentista");
  write->WriteLn("2024-03-05;Farmacia");
  write->Close();
  write.reset();
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 1; }));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(bus.Notifications()[0]["summary"], "Hoy: 2 citas");
}

TEST_F(ResidentReminderTest, WhileOneRunsTheWindowLeavesTheNewDayToIt) {
  EXPECT_FALSE(ResidentReminderRuns("."));
  TStrings upcoming{kAppointmentOrder};
  upcoming.Add("2024-03-07;Cine");
  NotificationBus bus;
  QObject owner;
  DayChangeReminder window(
      upcoming, BusOf(bus), [] {}, &owner);
  {
    const ResidentReminderLock lock(".");
    ASSERT_TRUE(lock.Held());
    EXPECT_TRUE(ResidentReminderRuns("."));
    EXPECT_FALSE(ResidentReminderLock(".").Held()) << "one per folder";
    SetClockForTesting(At(6, 0, 1));
    window.Watch().Check();
    Settle();
    EXPECT_TRUE(bus.Notifications().empty());
  }
  // None runs: the window sends it as before.
  EXPECT_FALSE(ResidentReminderRuns("."));
  SetClockForTesting(At(7, 0, 1));
  window.Watch().Check();
  EXPECT_TRUE(Until([&] { return bus.Notifications().size() == 1; }));
}

}  // namespace
