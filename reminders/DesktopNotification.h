// SPDX-License-Identifier: MIT
#pragma once
// One notification of the program through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Every call is asynchronous and waits at
// most kNotificationCallTimeout, so neither a window nor a command ever hangs on the service.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <chrono>

#include "reminders/ReminderText.h"

class QDBusPendingCallWatcher;

inline constexpr std::chrono::milliseconds kNotificationCallTimeout{2000};

class DesktopNotification : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotification(QDBusConnection bus, QObject* parent = nullptr);

  // Shows the text, in place of what this object showed before when that is still up. When the
  // service offers actions, the notification has the default action "Abrir".
  void Show(const ReminderText& text);

 signals:
  // The service showed it.
  void Shown();
  // It could not be shown: why, in one line of Spanish.
  void Failed(const QString& why);
  // The user chose "Abrir"; token is the desktop's activation token for the window to come up
  // with ("" when the service sent none).
  void Opened(const QString& token);
  // The service took it off the screen (expired, dismissed, or after its action).
  void Closed();

 private slots:
  void OnActionInvoked(uint id, const QString& action, const QDBusMessage& signal);
  void OnNotificationClosed(uint id, uint reason, const QDBusMessage& signal);
  void OnActivationToken(uint id, const QString& token, const QDBusMessage& signal);

 private:
  void Notify(const ReminderText& text, const QStringList& capabilities);
  void Fail(const QDBusError& error);
  // A signal about the notification shown, from the service that showed it.
  bool Ours(uint id, const QDBusMessage& signal) const;

  QDBusConnection bus_;
  uint id_ = 0;
  QString owner_;  // the unique bus name of the service that showed it
  QString token_;
};
