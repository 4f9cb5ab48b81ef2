// SPDX-License-Identifier: MIT
#pragma once
// While the window runs: when the day changes, the new day's notification, as --notify sends it,
// from the window's upcoming appointments as they are (additions and deletions of the session
// included), unless a resident reminder (mi-tarvel --remind) runs for the folder and tells of
// it itself. Nothing in the window changes; "Abrir" brings the window to the front.
#include <QDBusConnection>
#include <QObject>
#include <functional>

#include "platform/runtime/TStrings.h"
#include "reminders/DayChangeWatch.h"

class DesktopNotification;

class DayChangeReminder : public QObject {
  Q_OBJECT

 public:
  // upcoming: the window's hidden list of upcoming stored lines. bus: the session bus, asked for
  // only when a day changes (never at start-up). raise: brings the window to the front.
  DayChangeReminder(const TStrings& upcoming, std::function<QDBusConnection()> bus,
                    std::function<void()> raise, QObject* parent);

  // The watch, for tests that move the day through the clock's seam and then look.
  DayChangeWatch& Watch() { return watch_; }

 private:
  void NewDay();

  const TStrings& upcoming_;
  std::function<QDBusConnection()> bus_;
  std::function<void()> raise_;
  DayChangeWatch watch_;
  DesktopNotification* notification_ = nullptr;
};

// The window's session bus.
QDBusConnection SessionBus();
