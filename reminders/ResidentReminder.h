// SPDX-License-Identifier: MIT
#pragma once
// mi-tarvel --remind's work while it runs: today's notification at start and at each new day,
// and one notification a few minutes before each appointment whose description starts with a
// time of day ("10:30 Dentista"), with "Abrir" and "Posponer 10 min". It follows the diary
// (a write by the window, an editor, an import or a sync re-plans it), reads the file once per
// change as a stream, and sleeps between events: one real-time timer at the next one, which
// the system fires on a resume and cancels when the clock is set. Times are read from the
// program's clock (Now), so tests move them through its seam and call Check.
#include <QDBusConnection>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileStamp.h"
#include "reminders/DayChangeWatch.h"
#include "reminders/DesktopNotification.h"

class QSocketNotifier;

inline constexpr std::chrono::minutes kSnooze{10};
// Without a bus or a notification service yet (early in a session), the next try after this.
inline constexpr std::chrono::seconds kRetryAfter{30};

class ResidentReminder : public QObject {
  Q_OBJECT

 public:
  // before: how long before an appointment's time its reminder comes. bus: makes a connection
  // to the session bus, asked again after one failed. open: "Abrir", with the desktop's token.
  ResidentReminder(std::chrono::minutes before, std::function<QDBusConnection()> bus,
                   std::function<void(const QString& token)> open, QObject* parent = nullptr);
  ~ResidentReminder() override;

  // Reads the diary, shows today's notification and plans the day.
  void Start();
  // Reads the clock: a new day's notification, the reminders now due; then sleeps until the next.
  void Check();
  // Reads the diary again when it changed, and plans anew.
  void Reread();

  // For tests: the watch of the day, and when the next reminder is due (nullopt: none).
  DayChangeWatch& Watch() { return watch_; }
  std::optional<TDateTime> NextDue() const;
  // For tests: what waits for a bus or a service is tried now, not after kRetryAfter.
  void RetryNow() { TryPendingAgain(); }

 signals:
  // The diary could not be read: why, in one line (also in a notification).
  void ReadFailed(const QString& why);
  // The session bus it was connected to went away: the session has ended.
  void SessionEnded();

 private:
  struct Due {
    TDateTime at;  // when to show it
    std::string line;
    std::chrono::sys_days day;
    std::chrono::minutes time;
    bool operator<(const Due& other) const { return at < other.at; }
  };

  void Read();
  void Plan();
  void Show(NotificationContent content, const std::optional<Due>& snoozeOf);
  void SleepUntilNext();
  void Woken();
  QDBusConnection* Bus();
  void TryPendingAgain();
 private slots:
  void OnBusDisconnected();

 private:
  void KeepForLater(NotificationContent content, const std::optional<Due>& about,
                    const QString& why);

  std::chrono::minutes before_;
  std::function<QDBusConnection()> makeBus_;
  std::function<void(const QString&)> open_;
  std::optional<QDBusConnection> bus_;
  DayChangeWatch watch_;
  QFileSystemWatcher folder_;
  QTimer changed_;  // a burst of changes is read once
  QTimer retry_;
  int timer_ = -1;  // timerfd at the next reminder
  QSocketNotifier* timerNotifier_ = nullptr;

  std::optional<FileStamp> stamp_;
  bool failedOnce_ = false;
  // The day's notification waits for the next read of the diary (at start, at a new day).
  bool dayOwed_ = false;
  std::vector<Due> planned_;  // from the diary, in time order
  std::vector<Due> snoozed_;
  // What was shown already: a re-read never shows it again. Kept for today and tomorrow.
  std::set<std::pair<std::string, std::chrono::sys_days>> shown_;
  // Waiting for a bus or a service, with the appointment each is about.
  std::vector<std::pair<NotificationContent, std::optional<Due>>> pending_;
  bool saidNoBus_ = false;
};
