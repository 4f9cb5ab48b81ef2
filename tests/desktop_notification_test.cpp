// SPDX-License-Identifier: MIT
// One notification against the tests' own service on a private bus: which button means what,
// and the end of a bubble that the service takes away without a word.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QJsonArray>
#include <QThread>
#include <chrono>

#include "reminders/DesktopNotification.h"
#include "support/BookFixture.h"
#include "support/NotificationBus.h"

namespace {

using namespace std::chrono_literals;

// Each case starts its own service and turns the event loop by hand, because D-Bus replies and
// signals reach the notification only while this thread processes events.
class DesktopNotificationTest : public BookTest {
 protected:
  // Runs short rounds of the event loop between looks at pred, then asks it once more on return,
  // so pred is called many times and must bear that. A condition met in the last round still
  // counts.
  template <class Pred>
  bool Until(Pred pred, std::chrono::seconds within = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!pred() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return pred();
  }
  static NotificationContent Content(const QString& summary, std::chrono::milliseconds life,
                                     bool offersSnooze = false) {
    NotificationContent content;
    content.summary = summary;
    content.life = life;
    content.offersSnooze = offersSnooze;
    return content;
  }
  // Qt keeps connections by name and hands back the existing one for a known name, so the address
  // in the name keeps one bus's connection from being reused for another.
  static QDBusConnection Connect(const NotificationBus& bus) {
    return QDBusConnection::connectToBus(bus.Address(), "notification-" + bus.Address());
  }
};

TEST_F(DesktopNotificationTest, EachActionMeansItsOwnThing) {
  struct Case {
    const char* action;
    int opened;
    int snoozed;
  };
  // The last action, "otra", is not among those the notification offers: it must close the bubble
  // without counting as opened or snoozed.
  for (const Case c :
       {Case{"default", 1, 0}, Case{"abrir", 1, 0}, Case{"posponer", 0, 1}, Case{"otra", 0, 0}}) {
    SCOPED_TRACE(c.action);
    NotificationBus bus({"--invoke", c.action});
    DesktopNotification notification(Connect(bus));
    int opened = 0, snoozed = 0, closed = 0;
    QObject::connect(&notification, &DesktopNotification::Opened, [&] { ++opened; });
    QObject::connect(&notification, &DesktopNotification::Snoozed, [&] { ++snoozed; });
    QObject::connect(&notification, &DesktopNotification::Closed, [&] { ++closed; });
    notification.Show(Content("10:30 Dentista", 0ms, true));
    // Closed is the one signal awaited for all four actions, "otra" included; the other two counts
    // are read only after it.
    ASSERT_TRUE(Until([&] { return closed == 1; }));
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(snoozed, c.snoozed);
    ASSERT_EQ(bus.Notifications().size(), 1u);
    // The list alternates key and label, as the notification protocol has it; the "posponer" pair
    // belongs to content that offers snoozing.
    EXPECT_EQ(bus.Notifications()[0]["actions"].toArray(),
              (QJsonArray{"default", "Abrir", "abrir", "Abrir", "posponer", "Posponer 10 min"}));
    EXPECT_EQ(bus.Notifications()[0]["expire_timeout"], 0);
  }
}

TEST_F(DesktopNotificationTest, ABubbleGoneWithoutAWordHasExpiredAtTheEndOfItsLife) {
  NotificationBus bus({"--close-after", "-1"});
  DesktopNotification notification(Connect(bus));
  bool shown = false, closed = false;
  QObject::connect(&notification, &DesktopNotification::Shown, [&] { shown = true; });
  // The flag is set by Expired, not by Closed.
  QObject::connect(&notification, &DesktopNotification::Expired, [&] { closed = true; });
  notification.Show(Content("Hoy: 1 cita", 100ms));
  // Waiting for Shown first keeps the time spent reaching the service out of the 8 seconds allowed
  // below.
  ASSERT_TRUE(Until([&] { return shown; }));
  // Its life and the grace the service has to say so.
  EXPECT_TRUE(Until([&] { return closed; }, 8s));
  EXPECT_EQ(bus.Notifications()[0]["expire_timeout"], 100);
}

TEST_F(DesktopNotificationTest, BusErrorsAreSpanishWithTheirDetailInParentheses) {
  EXPECT_EQ(SpanishDBusError(QDBusError(QDBusError::ServiceUnknown, "The name is not activatable"))
                .toStdString(),
            "no hay servicio de avisos del escritorio (org.freedesktop.DBus.Error.ServiceUnknown: "
            "The name is not activatable)");
  // QDBusError has no enum value for this error, so it is built from a message, which keeps the
  // full name for the text.
  const QDBusMessage failed =
      QDBusMessage::createError("org.freedesktop.DBus.Error.Spawn.ChildSignaled",
                                "Process org.freedesktop.Notifications received signal 5");
  EXPECT_EQ(SpanishDBusError(QDBusError(failed)).toStdString(),
            "el servicio de avisos del escritorio no pudo arrancar "
            "(org.freedesktop.DBus.Error.Spawn.ChildSignaled: Process "
            "org.freedesktop.Notifications received signal 5)");
}

}  // namespace
