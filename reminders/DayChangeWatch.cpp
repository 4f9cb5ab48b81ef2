// SPDX-License-Identifier: MIT
#include "reminders/DayChangeWatch.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace {

// The next local midnight as a time of the real-time clock. Through mktime, so a day of 23 or 25
// hours (a change to or from summer time) still ends at its midnight.
std::time_t NextMidnight() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  local.tm_mday += 1;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

DayChangeWatch::DayChangeWatch(QObject* parent) : QObject(parent), day_(std::floor(Date())) {
  timer_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (timer_ >= 0) {
    notifier_ = new QSocketNotifier(timer_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &DayChangeWatch::Woken);
    ArmForNextMidnight();
  } else {
    connect(&poll_, &QTimer::timeout, this, &DayChangeWatch::Check);
    poll_.start(60 * 1000);
  }
}

DayChangeWatch::~DayChangeWatch() {
  delete notifier_;
  if (timer_ >= 0) ::close(timer_);
}

void DayChangeWatch::ArmForNextMidnight() {
  itimerspec at{};
  at.it_value.tv_sec = NextMidnight();
  // Cancelled when someone sets the clock, so a change of the date by hand is seen at once.
  if (::timerfd_settime(timer_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) != 0) {
    // Without the cancel (an old kernel), midnight and a resume are still seen.
    ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &at, nullptr);
  }
}

void DayChangeWatch::Woken() {
  std::uint64_t expirations = 0;
  // Either the timer expired or the clock was set (ECANCELED): the date is read in both cases.
  while (::read(timer_, &expirations, sizeof expirations) < 0 && errno == EINTR) {
  }
  ArmForNextMidnight();
  Check();
}

void DayChangeWatch::Check() {
  const TDateTime today = std::floor(Date());
  if (today == day_) return;
  day_ = today;
  emit DayChanged();
}
