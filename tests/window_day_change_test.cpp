// SPDX-License-Identifier: MIT
// The window's side of the day's change: the new day's notification tells what the window holds
// (a deletion of the session included, though the file still has the line), and the window
// itself stays as it was. The day is moved through the clock's seam.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QWidget>
#include <chrono>

#include "reminders/DayChangeReminder.h"
#include "support/MainWindowFixture.h"
#include "support/NotificationBus.h"

namespace {

class WindowDayChangeTest : public MainWindowTest {};

TEST_F(WindowDayChangeTest, TheNewDaysNotificationIsWhatTheWindowHoldsAndTheWindowStays) {
  NotificationBus bus({"--close-after", "-1"});
  // The window asks for the session bus only when a day changes.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
  WriteFileBytes(kAppointmentsFile,
                 "2024-03-05;Hoy\r\n2024-03-06;Borrada\r\n2024-03-06;Dentista\r\n"
                 "2024-03-07;Cine\r\n");
  window->FormCreate(window.get());
  window->lstCalendario.SetItemIndex(1);
  window->spdEliminarClick(nullptr);
  const Texts upcoming = Lines(window->lstCalendario);
  const Texts stored = Lines(window->lstCalendarioOculto);
  const std::string caption = window->Caption();
  const TDateTime shownDay = window->calCalendario.CalendarDate();

  auto* reminder = window->Widget()->findChild<DayChangeReminder*>();
  ASSERT_NE(reminder, nullptr);
  SetClockForTesting(EncodeDate(2024, 3, 6) + 0.0001);
  reminder->Watch().Check();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (bus.Notifications().empty() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  ASSERT_EQ(bus.Notifications().size(), 1u);
  EXPECT_EQ(bus.Notifications()[0]["summary"], "Hoy: 1 cita");
  EXPECT_EQ(bus.Notifications()[0]["body"], "Dentista\n\nMañana: 1 cita\nCine");

  EXPECT_EQ(Lines(window->lstCalendario), upcoming);
  EXPECT_EQ(Lines(window->lstCalendarioOculto), stored);
  EXPECT_EQ(window->Caption(), caption);
  EXPECT_EQ(window->calCalendario.CalendarDate(), shownDay);
  EXPECT_EQ(ReadFileBytes(kAppointmentsFile).find("Borrada") != std::string::npos, true);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
