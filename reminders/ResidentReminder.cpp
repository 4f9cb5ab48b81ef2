// SPDX-License-Identifier: MIT
#include "reminders/ResidentReminder.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

#include "book/AppointmentStore.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"
#include "reminders/DiaryDigest.h"
#include "reminders/ReminderText.h"

namespace {

using std::chrono::minutes;
using std::chrono::sys_days;

// A reminder that the machine slept through still comes on waking, unless its appointment is
// this long past.
constexpr minutes kLateLimit{30};
// A burst of changes to the folder (a write's temporary file, its rename) is one change.
constexpr std::chrono::milliseconds kAfterChange{300};
// The window holds the file while it writes it: the read is tried again after this.
constexpr std::chrono::milliseconds kWhileWritten{1000};
// Notifications kept for a bus or a service that is not there yet: the newest.
constexpr std::size_t kPendingLimit = 20;
constexpr double kMinutesPerDay = 24 * 60;

TDateTime DateOf(sys_days day) {
  return YmdToDate(std::chrono::year_month_day(day));
}

// A local date and time as a time of the real-time clock (through mktime, so a day of 23 or 25
// hours is right).
std::time_t RealTimeOf(TDateTime at) {
  const double whole = std::floor(at);
  const std::chrono::year_month_day ymd = DateToYmd(whole);
  const long seconds = std::lround((at - whole) * 86400);
  std::tm local{};
  local.tm_year = int(ymd.year()) - 1900;
  local.tm_mon = static_cast<int>(unsigned(ymd.month())) - 1;
  local.tm_mday = static_cast<int>(unsigned(ymd.day()));
  local.tm_sec = static_cast<int>(seconds);
  local.tm_isdst = -1;
  return std::mktime(&local);
}

void Say(const QString& text) {
  std::fprintf(stderr, "mi-tarvel: %s\n", text.toLocal8Bit().constData());
}

NotificationContent TimedNotification(std::string_view line) {
  NotificationContent content;
  content.summary = ShownDescription(DescriptionOfLine(line));
  content.offersSnooze = true;
  // Up until the user takes it away: an appointment is not to be missed.
  content.life = std::chrono::milliseconds(0);
  return content;
}

}  // namespace

ResidentReminder::ResidentReminder(minutes before, std::function<QDBusConnection()> bus,
                                   std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), before_(before), makeBus_(std::move(bus)), open_(std::move(open)) {
  connect(&watch_, &DayChangeWatch::DayChanged, this, [this] {
    // What was shown of the days gone is forgotten; what was shown of today (before midnight,
    // for the first minutes) is not shown again.
    const sys_days today{DateToYmd(Date())};
    std::erase_if(shown_, [today](const auto& shown) { return shown.second < today; });
    stamp_.reset();
    dayOwed_ = true;
    Read();
    SleepUntilNext();
  });
  changed_.setSingleShot(true);
  connect(&changed_, &QTimer::timeout, this, &ResidentReminder::Reread);
  const auto look = [this] {
    const QString file = QDir::current().absoluteFilePath(QLatin1String(kAppointmentsFile));
    // A file replaced by a rename is a new one to watch.
    if (!folder_.files().contains(file) && QFileInfo::exists(file)) folder_.addPath(file);
    changed_.start(kAfterChange);
  };
  connect(&folder_, &QFileSystemWatcher::directoryChanged, this, look);
  connect(&folder_, &QFileSystemWatcher::fileChanged, this, look);
  retry_.setSingleShot(true);
  connect(&retry_, &QTimer::timeout, this, &ResidentReminder::TryPendingAgain);

  timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_ >= 0) {
    timerNotifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
    connect(timerNotifier_, &QSocketNotifier::activated, this, &ResidentReminder::Woken);
  }
}

ResidentReminder::~ResidentReminder() {
  delete timerNotifier_;
  if (timer_ >= 0) ::close(timer_);
}

void ResidentReminder::Start() {
  folder_.addPath(QDir::currentPath());
  const QString file = QDir::current().absoluteFilePath(QLatin1String(kAppointmentsFile));
  if (QFileInfo::exists(file)) folder_.addPath(file);
  dayOwed_ = true;
  Read();
  Check();
}

void ResidentReminder::Read() {
  const std::optional<FileStamp> stamp = StampOfFile(kAppointmentsFile);
  try {
    DiaryDigest digest = ReadDiaryDigest(Date());
    stamp_ = stamp;
    planned_.clear();
    for (TimedLine& timed : digest.timed) {
      const TDateTime at = DateOf(timed.day) + (timed.time - before_).count() / kMinutesPerDay;
      planned_.push_back({at, std::move(timed.line), timed.day, timed.time});
    }
    digest.timed.clear();
    std::stable_sort(planned_.begin(), planned_.end());
    // Of the day read now: one read while the window was writing (below) waits for this.
    if (std::exchange(dayOwed_, false)) {
      if (const std::optional<ReminderText> text = ReminderTextFor(digest))
        Show(DayNotification(*text), std::nullopt);
    }
  } catch (const EInOutError& error) {
    if (error.ErrorCode == 32) {
      // Being written: read again once the write is done.
      changed_.start(kWhileWritten);
      return;
    }
    // In its place, the error: said once for each state of the file; what was planned stays
    // planned.
    dayOwed_ = false;
    if (stamp_ && stamp == stamp_ && failedOnce_) return;
    stamp_ = stamp;
    failedOnce_ = true;
    const QString why = FromCp1252(error.Message());
    Say(QStringLiteral("%1: %2").arg(QLatin1String(kAppointmentsFile), why));
    emit ReadFailed(why);
    Show(UnreadableDiaryNotification(why), std::nullopt);
    return;
  }
  failedOnce_ = false;
}

void ResidentReminder::Reread() {
  if (StampOfFile(kAppointmentsFile) == stamp_ && !failedOnce_) return;
  Read();
  Check();
}

std::optional<TDateTime> ResidentReminder::NextDue() const {
  std::optional<TDateTime> next;
  for (const std::vector<Due>* list : {&planned_, &snoozed_})
    for (const Due& due : *list)
      if ((list == &snoozed_ || !shown_.contains({due.line, due.day})) && (!next || due.at < *next))
        next = due.at;
  return next;
}

void ResidentReminder::Check() {
  watch_.Check();
  const TDateTime now = Now();
  const double late = kLateLimit.count() / kMinutesPerDay;
  for (const Due& due : planned_) {
    if (due.at > now) break;
    const TDateTime appointment = DateOf(due.day) + due.time.count() / kMinutesPerDay;
    if (shown_.contains({due.line, due.day})) continue;
    shown_.insert({due.line, due.day});
    if (appointment + late < now) continue;
    Show(TimedNotification(due.line), due);
  }
  std::vector<Due> stillWaiting;
  for (Due& due : snoozed_) {
    if (due.at <= now)
      Show(TimedNotification(due.line), due);
    else
      stillWaiting.push_back(std::move(due));
  }
  snoozed_ = std::move(stillWaiting);
  SleepUntilNext();
}

void ResidentReminder::SleepUntilNext() {
  if (timer_ < 0) return;
  itimerspec at{};
  if (const std::optional<TDateTime> next = NextDue()) {
    at.it_value.tv_sec = RealTimeOf(*next);
    // A time already gone (the clock's seam in tests) is never armed: it would fire at once,
    // again and again.
    if (at.it_value.tv_sec <= std::time(nullptr)) at.it_value.tv_sec = 0;
  }
  // Nothing due: disarmed, so nothing wakes the process until the day or the diary changes.
  if (::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) != 0)
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &at, nullptr);
}

void ResidentReminder::Woken() {
  std::uint64_t expirations = 0;
  // Either the timer expired or the clock was set (ECANCELED): the time is read in both cases.
  while (::read(timer_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
  }
  Check();
}

QDBusConnection* ResidentReminder::Bus() {
  if (bus_ && bus_->isConnected()) return &*bus_;
  bus_ = makeBus_();
  if (bus_->isConnected()) {
    // The bus's own word that the connection is gone, which it says when the session ends.
    bus_->connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                  QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"),
                  this, SLOT(OnBusDisconnected()));
    return &*bus_;
  }
  bus_.reset();
  return nullptr;
}

void ResidentReminder::Show(NotificationContent content, const std::optional<Due>& snoozeOf) {
  QDBusConnection* bus = Bus();
  if (!bus)
    return KeepForLater(std::move(content), snoozeOf,
                        QStringLiteral("no hay bus de sesión de D-Bus"));
  auto* notification = new DesktopNotification(*bus, this);
  connect(notification, &DesktopNotification::Opened, this,
          [this](const QString& token) { open_(token); });
  if (snoozeOf) {
    connect(notification, &DesktopNotification::Snoozed, this, [this, due = *snoozeOf] {
      Due again = due;
      again.at = Now() + kSnooze.count() / kMinutesPerDay;
      snoozed_.push_back(std::move(again));
      SleepUntilNext();
    });
  }
  // Past its life it may still be in the service's list, where a click still counts: kept
  // until the service says it is gone.
  connect(notification, &DesktopNotification::Closed, notification, &QObject::deleteLater);
  connect(notification, &DesktopNotification::Failed, this,
          [this, notification, content, snoozeOf](const QString& why) {
            notification->deleteLater();
            KeepForLater(content, snoozeOf, why);
          });
  notification->Show(content);
}

void ResidentReminder::OnBusDisconnected() {
  emit SessionEnded();
}

void ResidentReminder::KeepForLater(NotificationContent content, const std::optional<Due>& about,
                                    const QString& why) {
  // Quietly: the bus or the service may come later in the session. Said once.
  if (!saidNoBus_) Say(why + QStringLiteral("; se intentará más tarde."));
  saidNoBus_ = true;
  pending_.emplace_back(std::move(content), about);
  if (pending_.size() > kPendingLimit) pending_.erase(pending_.begin());
  if (!retry_.isActive()) retry_.start(kRetryAfter);
}

void ResidentReminder::TryPendingAgain() {
  auto pending = std::move(pending_);
  pending_.clear();
  // A bus that went away is asked for anew.
  if (bus_ && !bus_->isConnected()) bus_.reset();
  for (auto& [content, about] : pending) Show(std::move(content), about);
}
