// SPDX-License-Identifier: MIT
#include "icalendar/EventTimes.h"

#include <ctime>

using namespace std::chrono;

namespace {

// ok() turns away days no calendar has, such as 30 February, which the conversion to a day count
// would otherwise carry into March.
bool InYears(year_month_day day) {
  return day.ok() && day.year() >= year(1) && day.year() <= year(9999);
}

}  // namespace

// A date counts as its midnight without any zone, so 2 January 1970 gives 86400, the same key as a
// floating 00:00 of that day. A zoned time gives its instant, so an EXDATE in UTC matches the same
// moment written with a TZID.
std::int64_t EventTime::Key() const {
  if (date) return floor<days>(wall).time_since_epoch().count() * 86400;
  if (zone == nullptr) return wall.time_since_epoch().count();
  return zone->InstantOf(wall).time_since_epoch().count();
}

std::optional<EventTime> TimeOfValue(icaltimetype value, const EventZone* zone) {
  // libical calls a year after 3000 invalid; the diary holds any year to 9999.
  if (icaltime_is_null_time(value) || value.year < 1 || value.year > 9999) return std::nullopt;
  const year_month_day day = year(value.year) / month(static_cast<unsigned>(value.month)) /
                             std::chrono::day(static_cast<unsigned>(value.day));
  if (!InYears(day)) return std::nullopt;
  EventTime time;
  time.date = value.is_date != 0;
  if (time.date) {
    time.wall = local_days(day);
    return time;
  }
  if (value.hour < 0 || value.hour > 23 || value.minute < 0 || value.minute > 59 ||
      value.second < 0 || value.second > 60)
    return std::nullopt;
  // A leap second is held back to 59: 23:59:60 becomes 23:59:59 and stays on its day, where adding
  // 60 would give the next midnight.
  time.wall = local_days(day) + hours(value.hour) + minutes(value.minute) +
              seconds(std::min(value.second, 59));
  time.zone = icaltime_is_utc(value) ? &EventZone::Utc() : zone;
  return time;
}

std::optional<EventTime> TimeOfProperty(icalproperty* property, ZoneTable& zones) {
  if (property == nullptr) return std::nullopt;
  icaltimetype value;
  if (icalproperty_isa(property) == ICAL_RDATE_PROPERTY) {
    const icaldatetimeperiodtype rdate = icalproperty_get_rdate(property);
    // An RDATE holds either a time or a period; the time is null when it is a period.
    value = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
  } else {
    icalvalue* v = icalproperty_get_value(property);
    if (v == nullptr) return std::nullopt;
    const icalvalue_kind kind = icalvalue_isa(v);
    if (kind != ICAL_DATETIME_VALUE && kind != ICAL_DATE_VALUE) return std::nullopt;
    value = icalvalue_get_datetime(v);
  }
  const EventZone* zone = nullptr;
  // A date or a UTC value needs no zone, so its TZID is not looked up and cannot add to the
  // table's unknown names. A wall clock whose TZID is unknown keeps nullptr and goes on as a
  // floating time.
  if (!value.is_date && !icaltime_is_utc(value))
    if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
      if (const char* name = icalparameter_get_tzid(tzid)) zone = zones.Find(name);
  return TimeOfValue(value, zone);
}

icaltimetype WallValue(const EventTime& time) {
  icaltimetype value = icaltime_null_time();
  const local_days day = floor<days>(time.wall);
  const year_month_day ymd{day};
  value.year = static_cast<int>(ymd.year());
  value.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  value.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  value.is_date = time.date ? 1 : 0;
  if (!time.date) {
    const hh_mm_ss clock(time.wall - day);
    value.hour = static_cast<int>(clock.hours().count());
    value.minute = static_cast<int>(clock.minutes().count());
    value.second = static_cast<int>(clock.seconds().count());
  }
  return value;
}

std::optional<LocalTime> LocalOfInstant(sys_seconds instant) {
  const auto when = static_cast<std::time_t>(instant.time_since_epoch().count());
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr) return std::nullopt;
  LocalTime local;
  // tm counts years from 1900 and months from 0: 124 and 4 are May 2024.
  local.day = year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday;
  local.secondsOfDay = std::chrono::seconds(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
  local.timeOfDay = minutes(tm.tm_hour * 60 + tm.tm_min);
  // The zone can carry an instant over the edge: 23:30 UTC on 31 December 9999 is already the year
  // 10000 one hour east.
  if (!InYears(local.day)) return std::nullopt;
  return local;
}

std::optional<LocalTime> Local(const EventTime& time) {
  if (time.zone != nullptr) return LocalOfInstant(time.zone->InstantOf(time.wall));
  // A date, or a floating time: the wall clock wherever the diary is.
  const local_days day = floor<days>(time.wall);
  LocalTime local;
  local.day = year_month_day(day);
  if (!time.date) {
    local.secondsOfDay = duration_cast<seconds>(time.wall - day);
    // Cut to the whole minute: 09:30:45 gives 570 minutes here and 34245 seconds above. A date
    // leaves timeOfDay empty, which marks it as all-day.
    local.timeOfDay = duration_cast<minutes>(time.wall - day);
  }
  return local;
}
