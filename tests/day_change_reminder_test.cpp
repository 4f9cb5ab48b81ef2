// SPDX-License-Identifier: MIT
// While the window runs, a change of day sends the new day's notification from the window's
// upcoming list, and leaves the list as it was; the day is moved through the clock's seam.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThread>
#include <chrono>

#include "platform/runtime/CodePage1252.h"
#include "reminders/DayChangeReminder.h"
#include "reminders/DayChangeWatch.h"
#include "support/BookFixture.h"
#include "support/NotificationBus.h"

namespace {

class DayChangeReminderTest : public BookTest {
 protected:
  void SetUp() override {
    BookTest::SetUp();
    SetClockForTesting(EncodeDate(2024, 3, 5) + 23.0 / 24);
    for (const char* line : {"2024-03-05;Hoy", "2024-03-06;Médico", "2024-03-06;comprar pan",
                             "2024-03-07;Cine", "2024-03-09;Lejos"})
      upcoming.Add(Ansi(line));
  }
  // The window's session bus, made the first time a day changes.
  std::function<QDBusConnection()> BusOf(const NotificationBus& bus) {
    return [this, address = bus.Address()] {
      ++connections;
      return QDBusConnection::connectToBus(address, "day-change-" + address);
    };
  }
  // Runs the event loop until pred holds or a few seconds have gone.
  template <class Pred>
  bool Until(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return pred();
  }
  void MoveTo(TDateTime when, DayChangeReminder& reminder) {
    SetClockForTesting(when);
    reminder.Watch().Check();
  }

  TStrings upcoming{kAppointmentOrder};
  int connections = 0;
  int raised = 0;
};

TEST_F(DayChangeReminderTest, EachNewDaySendsItsNotificationAndTheListStaysAsItWas) {
  NotificationBus bus({"--close-after", "-1"});
  QObject owner;
  DayChangeReminder reminder(
      upcoming, BusOf(bus), [this] { ++raised; }, &owner);
  const Texts before = LinesOf(upcoming);

  // The same day: nothing, not even a connection to the bus.
  MoveTo(EncodeDate(2024, 3, 5) + 23.99 / 24, reminder);
  QCoreApplication::processEvents();
  EXPECT_EQ(connections, 0);

  MoveTo(EncodeDate(2024, 3, 6) + 0.0001, reminder);
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 1; }));
  QJsonObject n = bus.Notifications()[0];
  EXPECT_EQ(n["summary"], "Hoy: 2 citas");
  EXPECT_EQ(n["body"].toString().toStdString(), "comprar pan\nMédico\n\nMañana: 1 cita\nCine");
  EXPECT_EQ(n["replaces_id"], 0);

  // A resume two days later (the lines of the 6th are still in the list): the 8th has nothing
  // today and the 9th tomorrow, which heads it; it replaces the one still up.
  MoveTo(EncodeDate(2024, 3, 8) + 0.3, reminder);
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 2; }));
  n = bus.Notifications()[1];
  EXPECT_EQ(n["summary"], "Mañana: 1 cita");
  EXPECT_EQ(n["body"], "Lejos");
  EXPECT_EQ(n["replaces_id"], 1);

  // A day with nothing today or tomorrow, then the clock set back: the 7th again.
  MoveTo(EncodeDate(2024, 3, 20), reminder);
  MoveTo(EncodeDate(2024, 3, 7) + 0.5, reminder);
  ASSERT_TRUE(Until([&] { return bus.Notifications().size() == 3; }));
  EXPECT_EQ(bus.Notifications()[2]["summary"], "Hoy: 1 cita");
  EXPECT_EQ(bus.Notifications()[2]["body"], "Cine");

  EXPECT_EQ(connections, 1);
  EXPECT_EQ(LinesOf(upcoming), before);
  EXPECT_EQ(raised, 0);
}

TEST_F(DayChangeReminderTest, OpeningItBringsTheWindowToTheFront) {
  // A click on the bubble, or its button.
  for (const char* action : {"default", "abrir"}) {
    SCOPED_TRACE(action);
    SetClockForTesting(EncodeDate(2024, 3, 5) + 23.0 / 24);
    NotificationBus bus({"--invoke", action});
    QObject owner;
    DayChangeReminder reminder(
        upcoming, BusOf(bus), [this] { ++raised; }, &owner);
    raised = 0;
    MoveTo(EncodeDate(2024, 3, 6) + 0.0001, reminder);
    EXPECT_TRUE(Until([&] { return raised == 1; }));
  }
}

TEST_F(DayChangeReminderTest, NoServiceCostsNothingButALine) {
  NotificationBus bus({"--without-service"});
  QObject owner;
  DayChangeReminder reminder(
      upcoming, BusOf(bus), [this] { ++raised; }, &owner);
  MoveTo(EncodeDate(2024, 3, 6) + 0.0001, reminder);
  testing::internal::CaptureStderr();
  // Longer than a call may wait.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  Until([end] { return std::chrono::steady_clock::now() > end; });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no hay servicio de avisos"), std::string::npos) << said;
}

}  // namespace
