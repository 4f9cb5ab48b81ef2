// SPDX-License-Identifier: MIT
#pragma once
// One notification of the program through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Every call is asynchronous and waits at
// most kNotificationCallTimeout, so neither a window nor a command ever hangs on the service.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

#include "reminders/ReminderText.h"

class QDBusError;

inline constexpr std::chrono::milliseconds kNotificationCallTimeout{2000};
// How long a day's notification stays up. Asked of the service, so the program knows when it
// is gone also where the service takes it away without a word.
inline constexpr std::chrono::milliseconds kDayNotificationLife{std::chrono::seconds(60)};

// What one notification says and offers.
struct NotificationContent {
  QString summary;
  QString body;               // plain text
  QString markupBody;         // the same for a service that reads markup
  bool offersSnooze = false;  // "Posponer 10 min" beside "Abrir"
  // How long it stays up; zero: until the user takes it away.
  std::chrono::milliseconds life = kDayNotificationLife;
};

NotificationContent DayNotification(const ReminderText& text);
// The notification that the diary could not be read, and why (the file error's text).
NotificationContent UnreadableDiaryNotification(const QString& why);

// Action keys. A named action beside "default" makes every service draw a button for it.
inline constexpr const char* kOpenAction = "abrir";
inline constexpr const char* kSnoozeAction = "posponer";

class DesktopNotification : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotification(QDBusConnection bus, QObject* parent = nullptr);

  // Shows the content, in place of what this object showed before when that is still up. When
  // the service offers actions, the notification has the default action and the button "Abrir"
  // (and "Posponer 10 min" when the content offers it).
  void Show(const NotificationContent& content);
  void Show(const ReminderText& text) { Show(DayNotification(text)); }

 signals:
  // The service showed it; withActions: it offers the actions, so a choice may still come.
  void Shown(bool withActions);
  // It could not be shown: why, in one line of Spanish.
  void Failed(const QString& why);
  // The user chose "Abrir" (or the notification itself); token is the desktop's activation
  // token for the window to come up with ("" when the service sent none).
  void Opened(const QString& token);
  // The user chose "Posponer 10 min".
  void Snoozed();
  // The service took it off the screen (expired, dismissed, or after its action).
  void Closed();
  // Its life ran out without a word from the service: one that hides a bubble silently (on a
  // click, say) has hidden it by then, one that keeps it in a list keeps it there.
  void Expired();

 private slots:
  void OnActionInvoked(uint id, const QString& action, const QDBusMessage& signal);
  void OnNotificationClosed(uint id, uint reason, const QDBusMessage& signal);
  void OnActivationToken(uint id, const QString& token, const QDBusMessage& signal);

 private:
  void Notify(const NotificationContent& content, const QStringList& capabilities);
  void Fail(const QDBusError& error);
  // A signal about the notification shown, from the service that showed it.
  bool Ours(uint id, const QDBusMessage& signal) const;

  QDBusConnection bus_;
  uint id_ = 0;
  QString owner_;  // the unique bus name of the service that showed it
  QString token_;
  QTimer lifeOver_;
};

// A D-Bus error as the program says it: in Spanish, the technical detail in parentheses.
QString SpanishDBusError(const QDBusError& error);
