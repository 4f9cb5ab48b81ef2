// SPDX-License-Identifier: MIT
#include "platform/runtime/DateTime.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/runtime/Exceptions.h"

namespace {

using namespace std::chrono;

// Converts between date values and calendar dates by counting days from kDayZero, and supplies the
// local clock. EncodeDate checks its parts with IsValidDate before YmdToDate counts the days. Date
// is built on Now, so a time set in fixedLocalNow governs both.
constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};

std::optional<TDateTime> fixedLocalNow;

}  // namespace

year_month_day DateToYmd(TDateTime value) {
  // The whole day is the value without its fraction, as for days before day zero.
  const auto days = static_cast<long long>(std::trunc(value));
  return year_month_day{kDayZero + std::chrono::days{days}};
}

TDateTime YmdToDate(year_month_day ymd) {
  return static_cast<TDateTime>((sys_days{ymd} - kDayZero).count());
}

bool IsValidDate(int y, int m, int d) {
  // Ranges are checked first because the casts to unsigned below would turn a negative month or
  // day into a large number.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  // The calendar supplies the month's last day, so 29 February passes only in leap years.
  const year_month_day_last monthEnd{year{y} / month{static_cast<unsigned>(m)} / last};
  return static_cast<unsigned>(d) <= static_cast<unsigned>(monthEnd.day());
}

TDateTime EncodeDate(int y, int m, int d) {
  if (!IsValidDate(y, m, d)) throw EConvertError("Invalid argument to date encode");
  return YmdToDate(year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)});
}

TDateTime Now() {
  if (fixedLocalNow) return *fixedLocalNow;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The part of a second that time_t drops, added back below.
  const auto fraction = now - system_clock::from_time_t(seconds);
  // A leap second must not carry the time into the next day.
  const double secondsOfDay = std::min(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                                           duration<double>(fraction).count(),
                                       86399.999);
  // tm counts years from 1900 and months from 0.
  const auto today = year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                     day{static_cast<unsigned>(local.tm_mday)};
  return YmdToDate(today) + secondsOfDay / 86400.0;
}

TDateTime Date() {
  return std::trunc(Now());
}

void SetClockForTesting(std::optional<TDateTime> localNow) {
  fixedLocalNow = localNow;
}
