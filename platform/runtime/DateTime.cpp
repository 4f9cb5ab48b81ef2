// SPDX-License-Identifier: MIT
#include "platform/runtime/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/runtime/Exceptions.h"

namespace {

using namespace std::chrono;

// Converts between date values and calendar dates by counting days from kDayZero, and supplies the
// local clock. EncodeDate checks its parts with IsValidDate before YmdToDate counts the days. Date
// is built on Now, so a time set in fixedLocalNow governs both.
constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};

std::optional<TDateTime> fixedLocalNow;
std::optional<timespec> fixedSystemTime;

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

std::int32_t DayNumber(year_month_day ymd) {
  return static_cast<int>(ymd.year()) * 10000 +
         static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(ymd.day()));
}

year_month_day DayOfNumber(std::int32_t number) {
  return year{number / 10000} / month{static_cast<unsigned>(number / 100 % 100)} /
         day{static_cast<unsigned>(number % 100)};
}

// Today and the time of day from the system's clock as the calendar counts them: whole days
// since 1970 by floor division of its seconds, moved by the zone's offset. No count of
// nanoseconds or calendar type stands in between, so every time the system can hold (the year
// 9999 and far beyond) gives its own day.
TDateTime Now() {
  if (fixedLocalNow) return *fixedLocalNow;
  timespec now{};
  if (fixedSystemTime)
    now = *fixedSystemTime;
  else
    ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  // A time the zone rules cannot convert (a year beyond what a tm holds) counts as universal.
  const long offset = ::localtime_r(&now.tv_sec, &local) ? local.tm_gmtoff : 0;
  constexpr std::int64_t kSecondsPerDay = 86400;
  const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
  const auto seconds = static_cast<std::int64_t>(now.tv_sec);
  const std::int64_t secondsOfUtcDay = seconds - floorDiv(seconds, kSecondsPerDay) * kSecondsPerDay;
  const std::int64_t shifted = secondsOfUtcDay + offset;
  const std::int64_t days = floorDiv(seconds, kSecondsPerDay) + floorDiv(shifted, kSecondsPerDay);
  const std::int64_t secondsOfDay = shifted - floorDiv(shifted, kSecondsPerDay) * kSecondsPerDay;
  const double timeOfDay =
      std::min((static_cast<double>(secondsOfDay) + static_cast<double>(now.tv_nsec) / 1e9),
               86399.999) /
      86400.0;
  return static_cast<TDateTime>(days + (sys_days{year{1970} / January / 1} - kDayZero).count()) +
         timeOfDay;
}

TDateTime Date() {
  return std::trunc(Now());
}

void SetClockForTesting(std::optional<TDateTime> localNow) {
  fixedLocalNow = localNow;
}

void SetSystemTimeForTesting(std::optional<timespec> systemTime) {
  fixedSystemTime = systemTime;
}
