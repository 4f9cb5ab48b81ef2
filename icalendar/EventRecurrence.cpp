// SPDX-License-Identifier: MIT
#include "icalendar/EventRecurrence.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono;

namespace {

// libical's steps for one event at most: a daily rule with COUNT from a century ago fits.
constexpr long kMaxStepsPerEvent = 200000;

struct IteratorFree {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using RecurIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;

class Collector {
 public:
  Collector(const std::set<std::int64_t>& excluded, const std::set<sys_days>& excludedDays,
            const RecurrenceWindow& window)
      : excluded_(excluded), excludedDays_(excludedDays), window_(window) {}

  // Takes one start; false once starts lie past the horizon.
  bool Take(const EventTime& time) {
    const auto local = Local(time);
    if (!local) return true;
    const sys_days day(local->day);
    const std::int64_t key = time.Key();
    if (day >= window_.horizon) {
      if (!excluded_.count(key)) found_.cut = true;
      return false;
    }
    if (excluded_.count(key) || excludedDays_.count(day)) return true;
    if (day < window_.today) found_.before = true;
    if (day + window_.reach < window_.today) return true;
    const auto [at, added] = found_.starts.emplace(day, time);
    if (!added) {
      const std::int64_t held = at->second.Key();
      if (held == key) return true;  // the same start twice (DTSTART and an RDATE, say)
      // A second start on one day: the day keeps its first.
      found_.cut = true;
      if (key < held) at->second = time;
    }
    return true;
  }
  void Cut() { found_.cut = true; }
  Occurrences Found() { return std::move(found_); }

 private:
  const std::set<std::int64_t>& excluded_;
  const std::set<sys_days>& excludedDays_;
  const RecurrenceWindow& window_;
  Occurrences found_;
};

bool Empty(const short* parts) {
  return parts[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

// A rule by the hour, minute or second that only steps: its times are worked out day by day,
// never one by one.
std::optional<seconds> PlainStep(const icalrecurrencetype& rule) {
  seconds unit;
  switch (rule.freq) {
    case ICAL_HOURLY_RECURRENCE:
      unit = hours(1);
      break;
    case ICAL_MINUTELY_RECURRENCE:
      unit = minutes(1);
      break;
    case ICAL_SECONDLY_RECURRENCE:
      unit = seconds(1);
      break;
    default:
      return std::nullopt;
  }
  if (!Empty(rule.by_second) || !Empty(rule.by_minute) || !Empty(rule.by_hour) ||
      !Empty(rule.by_day) || !Empty(rule.by_month_day) || !Empty(rule.by_year_day) ||
      !Empty(rule.by_week_no) || !Empty(rule.by_month) || !Empty(rule.by_set_pos))
    return std::nullopt;
  return unit * std::max<short>(rule.interval, 1);
}

// The values of a BY part, and how many there are.
std::vector<int> Values(const short* parts, int size) {
  std::vector<int> values;
  for (int i = 0; i < size && parts[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    values.push_back(parts[i]);
  return values;
}

// A rule by the hour, minute or second with BY parts, as a daily rule at its first time of each
// day: libical would step such a rule second by second through every hour and month its parts
// leave out, so that a 200-byte rule could hold an import for hours. The days are the rule's own
// (its BYDAY, BYMONTHDAY, BYYEARDAY and BYMONTH), the time its smallest hour, minute and second, a
// COUNT its number of days at that many starts a day; a step of more than one unit is not kept.
icalrecurrencetype DailyAtFirstTime(icalrecurrencetype rule, const EventTime& start,
                                    bool& several) {
  const std::vector<int> hoursOf = Values(rule.by_hour, ICAL_BY_HOUR_SIZE);
  const std::vector<int> minutesOf = Values(rule.by_minute, ICAL_BY_MINUTE_SIZE);
  const std::vector<int> secondsOf = Values(rule.by_second, ICAL_BY_SECOND_SIZE);
  const hh_mm_ss clock(start.wall - floor<days>(start.wall));
  const bool hourly = rule.freq == ICAL_HOURLY_RECURRENCE;
  const bool secondly = rule.freq == ICAL_SECONDLY_RECURRENCE;
  // The first time of a day, and how many starts a day has at most.
  const int hour = hoursOf.empty() ? 0 : *std::min_element(hoursOf.begin(), hoursOf.end());
  const int minute = !minutesOf.empty() ? *std::min_element(minutesOf.begin(), minutesOf.end())
                     : hourly           ? static_cast<int>(clock.minutes().count())
                                        : 0;
  const int second = !secondsOf.empty() ? *std::min_element(secondsOf.begin(), secondsOf.end())
                     : secondly         ? 0
                                        : static_cast<int>(clock.seconds().count());
  const long perDay = static_cast<long>(hoursOf.empty() ? 24 : hoursOf.size()) *
                      static_cast<long>(minutesOf.empty() ? (hourly ? 1 : 60) : minutesOf.size()) *
                      static_cast<long>(secondsOf.empty() ? (secondly ? 60 : 1) : secondsOf.size());
  several = perDay > 1;
  rule.freq = ICAL_DAILY_RECURRENCE;
  rule.interval = 1;
  if (rule.count > 0) rule.count = static_cast<int>((rule.count + perDay - 1) / perDay);
  rule.by_hour[0] = static_cast<short>(hour);
  rule.by_hour[1] = ICAL_RECURRENCE_ARRAY_MAX;
  rule.by_minute[0] = static_cast<short>(minute);
  rule.by_minute[1] = ICAL_RECURRENCE_ARRAY_MAX;
  rule.by_second[0] = static_cast<short>(second);
  rule.by_second[1] = ICAL_RECURRENCE_ARRAY_MAX;
  rule.by_set_pos[0] = ICAL_RECURRENCE_ARRAY_MAX;
  rule.by_week_no[0] = ICAL_RECURRENCE_ARRAY_MAX;
  // A weekday of a rule by the hour is any such weekday: no "the first Monday".
  for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    rule.by_day[i] = static_cast<short>(icalrecurrencetype_day_day_of_week(rule.by_day[i]));
  return rule;
}

// UNTIL on the event's own wall clock, as the rule is worked out.
std::optional<local_seconds> UntilOf(const icalrecurrencetype& rule, const EventTime& start) {
  if (icaltime_is_null_time(rule.until)) return std::nullopt;
  const auto until = TimeOfValue(rule.until, nullptr);
  if (!until) return std::nullopt;
  if (until->date) return until->wall + (start.date ? seconds(0) : days(1) - seconds(1));
  if (icaltime_is_utc(rule.until) && start.zone != nullptr) {
    const sys_seconds instant(until->wall.time_since_epoch());
    return until->wall + start.zone->OffsetAt(instant);
  }
  return until->wall;
}

void FollowPlainSteps(const icalrecurrencetype& rule, seconds step, const EventTime& start,
                      const RecurrenceWindow& window, Collector& collector) {
  const auto until = UntilOf(rule, start);
  const local_days first =
      std::max(floor<days>(start.wall),
               local_days((window.today - window.reach - days(1)).time_since_epoch()));
  const local_days last(window.horizon.time_since_epoch() + days(1));
  for (local_days day = first; day <= last; day += days(1)) {
    const local_seconds dayStart(day);
    const seconds ahead = dayStart > start.wall ? dayStart - start.wall : seconds(0);
    const std::int64_t k = (ahead.count() + step.count() - 1) / step.count();
    const local_seconds when = start.wall + step * k;
    if ((rule.count > 0 && k >= rule.count) || (until && when > *until)) return;
    if (when >= dayStart + days(1)) continue;
    if (!collector.Take(EventTime{when, false, start.zone})) return;
    const local_seconds next = when + step;
    if (next < dayStart + days(1) && (rule.count == 0 || k + 1 < rule.count) &&
        (!until || next <= *until))
      collector.Cut();
  }
}

void FollowLibical(icalrecurrencetype rule, const EventTime& start, const RecurrenceWindow& window,
                   long& steps, Collector& collector) {
  if (const auto until = UntilOf(rule, start))
    rule.until = WallValue(EventTime{*until, rule.until.is_date != 0 && start.date, nullptr});
  // The wall clock, zone left out: a time the clocks skip on one day stays as written on the
  // others (libical would carry the shifted time on).
  const icaltimetype wall = WallValue(start);
  RecurIterator it(icalrecur_iterator_new(rule, wall));
  if (!it) return;
  // A rule without COUNT may start near today instead of at DTSTART (one with COUNT must count
  // from DTSTART); by the day or slower, where libical keeps the rule's steps when it does.
  if (rule.count == 0 && rule.freq != ICAL_HOURLY_RECURRENCE &&
      rule.freq != ICAL_MINUTELY_RECURRENCE && rule.freq != ICAL_SECONDLY_RECURRENCE) {
    const local_days from((window.today - window.reach - days(1)).time_since_epoch());
    if (floor<days>(start.wall) < from) {
      EventTime near = start;
      near.wall = from + (start.wall - floor<days>(start.wall));
      icalrecur_iterator_set_start(it.get(), WallValue(near));
    }
  }
  for (;; ++steps) {
    if (steps >= kMaxStepsPerEvent) {
      collector.Cut();
      return;
    }
    const icaltimetype next = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(next)) return;
    const auto when = TimeOfValue(next, start.zone);
    if (when && !collector.Take(*when)) return;
  }
}

}  // namespace

Occurrences OccurrencesOf(icalcomponent* event, const EventTime& start,
                          const std::set<std::int64_t>& excluded,
                          const std::set<sys_days>& excludedDays, ZoneTable& zones,
                          const RecurrenceWindow& window) {
  Collector collector(excluded, excludedDays, window);
  collector.Take(start);
  long steps = 0;
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    const icalrecurrencetype rule = icalproperty_get_rrule(p);
    if (rule.freq == ICAL_NO_RECURRENCE) continue;
    if (const auto step = PlainStep(rule)) {
      FollowPlainSteps(rule, *step, start, window, collector);
    } else if (rule.freq == ICAL_HOURLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
               rule.freq == ICAL_SECONDLY_RECURRENCE) {
      bool several = false;
      const icalrecurrencetype daily = DailyAtFirstTime(rule, start, several);
      if (several) collector.Cut();
      FollowLibical(daily, start, window, steps, collector);
    } else {
      FollowLibical(rule, start, window, steps, collector);
    }
  }
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY))
    if (const auto when = TimeOfProperty(p, zones)) collector.Take(*when);
  return collector.Found();
}
