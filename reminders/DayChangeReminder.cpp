// SPDX-License-Identifier: MIT
#include "reminders/DayChangeReminder.h"

#include <cstdio>

#include "reminders/DesktopNotification.h"
#include "reminders/ReminderText.h"
#include "reminders/ResidentReminderLock.h"

// Turns a change of day into a desktop notification: the watch's signal runs NewDay, which builds
// the text from the list as it stands then and shows it. The list is held by reference, so it must
// outlive this object. Choosing to open the notification calls raise.
DayChangeReminder::DayChangeReminder(const TStrings& upcoming, std::function<QDBusConnection()> bus,
                                     std::function<void()> raise, QObject* parent)
    : QObject(parent),
      upcoming_(upcoming),
      bus_(std::move(bus)),
      raise_(std::move(raise)),
      watch_() {
  connect(&watch_, &DayChangeWatch::DayChanged, this, &DayChangeReminder::NewDay);
}

void DayChangeReminder::NewDay() {
  // A resident reminder of this folder tells of the new day itself: never two notifications.
  if (ResidentReminderRuns(".")) return;
  const std::optional<ReminderText> text = ReminderTextFor(upcoming_, Date());
  if (!text) return;
  // Built at the first day with something to tell, then reused, so a later Show replaces a bubble
  // still up. Without a bus it stays null, and the next day change asks again.
  if (!notification_) {
    QDBusConnection bus = bus_();
    if (!bus.isConnected()) {
      std::fputs("mi-tarvel: no hay bus de sesión de D-Bus; no se avisa de las citas.\n", stderr);
      return;
    }
    notification_ = new DesktopNotification(bus, this);
    connect(notification_, &DesktopNotification::Opened, this, [this] { raise_(); });
    connect(notification_, &DesktopNotification::Failed, this, [](const QString& why) {
      std::fprintf(stderr, "mi-tarvel: %s; no se avisa de las citas.\n",
                   why.toLocal8Bit().constData());
    });
  }
  notification_->Show(*text);
}

QDBusConnection SessionBus() {
  return QDBusConnection::sessionBus();
}
