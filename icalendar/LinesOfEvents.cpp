// SPDX-License-Identifier: MIT
// A calendar's events as stored lines. Parsing, time zones and recurrences are libical's; what
// is ours is how an event becomes appointments: its local days, its time of day, its text.
#include <libical/ical.h>

#include <QList>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "book/DateTexts.h"
#include "icalendar/CalendarShape.h"
#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"

namespace {

using namespace std::chrono;

constexpr std::size_t kMaxDescription = 255;
// The recurrences of one calendar are followed this many steps at most, together: rules by the
// second from long ago must not hold the import for minutes.
constexpr int kMaxRecurrenceSteps = 1000000;

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;
struct IteratorFree {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};
using RecurIterator = std::unique_ptr<icalrecur_iterator, IteratorFree>;
// libical keeps the texts it hands out in a ring of its own for each thread; a calendar read
// lets it go, so an import leaves nothing of libical's behind.
struct TemporaryTextsFreed {
  TemporaryTextsFreed() = default;
  TemporaryTextsFreed(const TemporaryTextsFreed&) = delete;
  TemporaryTextsFreed& operator=(const TemporaryTextsFreed&) = delete;
  ~TemporaryTextsFreed() { icalmemory_free_ring(); }
};

// An instant as the diary sees it: its local day, and its local time when it has one.
struct LocalTime {
  year_month_day day;
  std::optional<minutes> timeOfDay;  // nullopt: an all-day date
  seconds secondsOfDay{0};
};

std::optional<LocalTime> Local(icaltimetype t) {
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
  LocalTime local;
  if (t.is_date) {
    local.day = year(t.year) / t.month / t.day;
  } else if (t.zone != nullptr) {  // UTC or a zone of its own
    const std::time_t instant = icaltime_as_timet_with_zone(t, t.zone);
    std::tm tm{};
    if (localtime_r(&instant, &tm) == nullptr) return std::nullopt;
    local.day = year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday;
    local.secondsOfDay = seconds(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    local.timeOfDay = minutes(tm.tm_hour * 60 + tm.tm_min);
  } else {  // floating: the wall clock wherever the diary is
    local.day = year(t.year) / t.month / t.day;
    local.secondsOfDay = seconds(t.hour * 3600 + t.minute * 60 + t.second);
    local.timeOfDay = minutes(t.hour * 60 + t.minute);
  }
  if (!local.day.ok() || local.day.year() < year(1) || local.day.year() > year(9999))
    return std::nullopt;
  return local;
}

// A comparable value of an instant: whole days for dates, seconds for times.
std::optional<std::int64_t> InstantKey(icaltimetype t) {
  if (icaltime_is_null_time(t)) return std::nullopt;
  if (t.is_date) {
    const year_month_day day = year(t.year) / t.month / t.day;
    if (!day.ok()) return std::nullopt;
    return sys_days(day).time_since_epoch().count();
  }
  // Floating times compare by their wall clock.
  return static_cast<std::int64_t>(
      icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone()));
}

std::string Key(year_month_day day) {
  return KeyOfDate(YmdToDate(day));
}

// The description in code page 1252, "?" for what it lacks, a blank for a line break (a stored
// line is one line), cut at 255 characters.
std::string Description(const char* summary, std::optional<minutes> timeOfDay,
                        std::size_t& changed) {
  QString text;
  if (timeOfDay) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d:%02d ", static_cast<int>(timeOfDay->count() / 60),
                  static_cast<int>(timeOfDay->count() % 60));
    text = prefix;
  }
  std::string out = ToCp1252(text);
  const QString words = QString::fromUtf8(summary == nullptr ? "" : summary);
  std::size_t characters = static_cast<std::size_t>(text.size());
  for (char32_t c : words.toUcs4()) {
    if (characters == kMaxDescription) break;
    if (c == '\r' || c == '\n') {
      out += ' ';
      ++changed;
    } else if (FitsCp1252(c)) {
      out += ToCp1252(QString::fromUcs4(&c, 1));
    } else {
      out += '?';
      ++changed;
    }
    ++characters;
  }
  return out;
}

class EventReader {
 public:
  EventReader(sys_days today, CalendarImport& result)
      : today_(today), horizon_(TwoYearsFrom(today)), result_(result) {}

  // Records the occurrences that events with a RECURRENCE-ID replace, before the masters run.
  void NoteOverride(icalcomponent* event) {
    const icaltimetype id = icalcomponent_get_recurrenceid(event);
    if (const auto key = InstantKey(id)) overridden_[Uid(event)].insert(*key);
  }

  void Read(icalcomponent* event) {
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) return;
    const std::string uid = Uid(event);
    const auto idKey = InstantKey(icalcomponent_get_recurrenceid(event));
    if (!seen_.insert({uid, idKey.value_or(INT64_MIN)}).second && !uid.empty()) {
      ++result_.repeated;
      return;
    }
    const icaltimetype start = icalcomponent_get_dtstart(event);
    const auto localStart = Local(start);
    if (!localStart) {
      ++result_.undated;
      return;
    }
    ImportedEvent imported{uid, {}};
    const char* summary = icalcomponent_get_summary(event);
    const Span span = SpanOf(event, start);

    const bool recurs = !idKey && (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
                                   icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY));
    if (!recurs) {
      AddInstance(start, span, summary, imported, true);
    } else {
      bool anyBefore = false;
      for (const icaltimetype& when : Occurrences(event, start, span, anyBefore))
        AddInstance(when, span, summary, imported, false);
      if (imported.lines.empty() && anyBefore) ++result_.past;
    }
    result_.events.push_back(std::move(imported));
  }

 private:
  // How long an event lasts: days for an all-day one, seconds for a timed one.
  struct Span {
    std::int64_t days = 1;
    std::int64_t seconds = 0;
  };

  static sys_days TwoYearsFrom(sys_days today) {
    year_month_day end{today};
    end += years(2);
    if (!end.ok()) end = end.year() / end.month() / last;
    return sys_days(end);
  }

  static std::string Uid(icalcomponent* event) {
    const char* uid = icalcomponent_get_uid(event);
    return uid == nullptr ? std::string() : std::string(uid);
  }

  static Span SpanOf(icalcomponent* event, icaltimetype start) {
    Span span;
    const icaltimetype end = icalcomponent_get_dtend(event);
    const auto from = InstantKey(start);
    const auto to = InstantKey(end);
    if (!from || !to || *to <= *from) return span;
    if (start.is_date && end.is_date)
      span.days = *to - *from;
    else if (!start.is_date && !end.is_date)
      span.seconds = *to - *from;
    return span;
  }

  // The occurrences of a recurring event that start before the horizon, from today's
  // neighbourhood on, less its EXDATEs and the ones other events replace.
  std::vector<icaltimetype> Occurrences(icalcomponent* event, icaltimetype start, const Span& span,
                                        bool& anyBefore) {
    // How far back an occurrence may start and still run into today.
    // (An instance adds two years of days at most.)
    const days reach(std::min<std::int64_t>(span.days + span.seconds / 86400 + 1, 800));
    std::set<std::int64_t> excluded = overridden_[Uid(event)];
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
      const icaltimetype when = icalproperty_get_datetime_with_component(p, event);
      if (const auto key = InstantKey(when)) excluded.insert(*key);
      // An all-day EXDATE of a timed event leaves out that whole day.
      if (when.is_date && !start.is_date)
        excludedDays_.insert(Key(year(when.year) / when.month / when.day));
    }
    std::vector<icaltimetype> found;
    const auto take = [&](icaltimetype when) {
      const auto local = Local(when);
      const auto key = InstantKey(when);
      if (!local || !key || excluded.count(*key) || excludedDays_.count(Key(local->day))) return;
      if (sys_days(local->day) < today_) anyBefore = true;
      // An occurrence that began before today may still run into it.
      if (sys_days(local->day) + reach >= today_) found.push_back(when);
    };
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
      const icalrecurrencetype rule = icalproperty_get_rrule(p);
      RecurIterator it(icalrecur_iterator_new(rule, start));
      if (!it) continue;
      // A rule without COUNT may start near today instead of at DTSTART (one with COUNT must
      // count from DTSTART).
      if (rule.count == 0) {
        const year_month_day from{today_ - reach - days(1)};
        const auto first = Local(start);
        if (first && sys_days(first->day) < sys_days(from)) {
          icaltimetype near = start;
          near.year = static_cast<int>(from.year());
          near.month = static_cast<int>(static_cast<unsigned>(from.month()));
          near.day = static_cast<int>(static_cast<unsigned>(from.day()));
          if (icalrecur_iterator_set_start(it.get(), near)) anyBefore = true;
        }
      }
      for (; steps_ < kMaxRecurrenceSteps; ++steps_) {
        const icaltimetype when = icalrecur_iterator_next(it.get());
        if (icaltime_is_null_time(when)) break;
        const auto local = Local(when);
        if (local && sys_days(local->day) >= horizon_) break;
        take(when);
      }
    }
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
      const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
      if (icaltime_is_null_time(rdate.time)) continue;
      const icaltimetype when = icalproperty_get_datetime_with_component(p, event);
      const auto local = Local(when);
      if (local && sys_days(local->day) < horizon_) take(when);
    }
    excludedDays_.clear();
    return found;
  }

  // One line for each day the instance covers; a single event counts its days before today.
  void AddInstance(icaltimetype when, const Span& span, const char* summary,
                   ImportedEvent& imported, bool countPast) {
    const auto local = Local(when);
    if (!local) return;
    sys_days first = sys_days(local->day);
    sys_days last = first;
    if (!local->timeOfDay) {
      last = first + days(std::max<std::int64_t>(span.days, 1) - 1);
    } else if (span.seconds > 0) {
      // A zoned end is its start's instant plus the length (a change of the clocks between them
      // does not shift it); a floating one, its wall clock plus the length.
      icaltimetype end = when;
      const int length = static_cast<int>(std::min<std::int64_t>(span.seconds, INT32_MAX));
      if (when.zone != nullptr)
        end = icaltime_from_timet_with_zone(icaltime_as_timet_with_zone(when, when.zone) + length,
                                            0, icaltimezone_get_utc_timezone());
      else
        icaltime_adjust(&end, 0, 0, 0, length);
      if (const auto localEnd = Local(end)) {
        last = sys_days(localEnd->day);
        // Ending at midnight is ending the day before.
        if (localEnd->secondsOfDay == seconds(0) && last > first) last -= days(1);
      }
    }
    // At most two years of days for one instance.
    last = std::min(last, first + (horizon_ - today_) - days(1));
    for (sys_days day = first; day <= last; day += days(1)) {
      if (day < today_) {
        if (countPast) ++result_.past;
        continue;
      }
      if (day >= horizon_ && !countPast) break;
      const year_month_day ymd{day};
      if (ymd.year() > year(9999)) break;
      imported.lines.push_back(Key(ymd) + ";" +
                               Description(summary, day == first ? local->timeOfDay : std::nullopt,
                                           result_.changedCharacters));
    }
  }

  sys_days today_;
  sys_days horizon_;
  CalendarImport& result_;
  std::map<std::string, std::set<std::int64_t>> overridden_;
  std::set<std::pair<std::string, std::int64_t>> seen_;
  std::set<std::string> excludedDays_;
  int steps_ = 0;
};

// The VEVENTs of a VCALENDAR, or of each VCALENDAR in a file that holds several.
std::vector<icalcomponent*> EventsOf(icalcomponent* root) {
  std::vector<icalcomponent*> events;
  std::vector<icalcomponent*> calendars;
  if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root);
  } else {
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
      calendars.push_back(c);
  }
  for (icalcomponent* calendar : calendars)
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
      events.push_back(e);
  return events;
}

}  // namespace

std::vector<std::string> CalendarImport::Lines() const {
  std::vector<std::string> lines;
  for (const ImportedEvent& event : events)
    lines.insert(lines.end(), event.lines.begin(), event.lines.end());
  return lines;
}

CalendarImport LinesOfCalendar(std::string_view calendarText, sys_days today) {
  CheckCalendarShape(calendarText);
  const TemporaryTextsFreed freed;
  // A malformed value is the event's problem, never a reason to stop the program.
  icalerror_set_errors_are_fatal(0);
  const std::string text(calendarText);
  Component root(icalparser_parse_string(text.c_str()));
  icalerror_clear_errno();
  if (!root) throw CalendarError("no es un calendario iCalendar");
  const std::vector<icalcomponent*> events = EventsOf(root.get());
  if (events.empty()) throw CalendarError("no tiene ningún evento");

  CalendarImport result;
  EventReader reader(today, result);
  for (icalcomponent* event : events)
    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
      reader.NoteOverride(event);
  for (icalcomponent* event : events) reader.Read(event);
  return result;
}
