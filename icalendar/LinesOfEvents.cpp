// SPDX-License-Identifier: MIT
// A calendar's events as stored lines. Parsing and time zone rules are libical's, recurrences
// libical's within our bounds; what is ours is how an event becomes appointments: its local days,
// its time of day, its text.
#include <libical/ical.h>

#include <QString>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "book/DateTexts.h"
#include "icalendar/CalendarBlocks.h"
#include "icalendar/CalendarShape.h"
#include "icalendar/DiaryCalendar.h"
#include "icalendar/EventRecurrence.h"
#include "icalendar/EventTimes.h"
#include "icalendar/EventZones.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"

namespace {

using namespace std::chrono;

constexpr std::size_t kMaxDescription = 255;

// libical keeps the texts it hands out in a ring of its own for each thread; a calendar read
// lets it go, so an import leaves nothing of libical's behind.
struct TemporaryTextsFreed {
  TemporaryTextsFreed() = default;
  TemporaryTextsFreed(const TemporaryTextsFreed&) = delete;
  TemporaryTextsFreed& operator=(const TemporaryTextsFreed&) = delete;
  ~TemporaryTextsFreed() { icalmemory_free_ring(); }
};

std::string Key(year_month_day day) {
  return KeyOfDate(YmdToDate(day));
}

// The description in code page 1252, "?" for what it lacks, a blank for a line break (a stored
// line is one line), cut at 255 characters.
std::string Description(const std::string& summary, std::optional<minutes> timeOfDay,
                        std::size_t& changed) {
  QString text;
  if (timeOfDay) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d:%02d ", static_cast<int>(timeOfDay->count() / 60),
                  static_cast<int>(timeOfDay->count() % 60));
    text = prefix;
  }
  std::string out = ToCp1252(text);
  const QString words = QString::fromStdString(summary);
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

std::string Uid(icalcomponent* event) {
  const char* uid = icalcomponent_get_uid(event);
  return uid == nullptr ? std::string() : std::string(uid);
}

Component Parsed(std::string_view componentText) {
  const std::string text(componentText);
  Component component(icalparser_parse_string(text.c_str()));
  icalerror_clear_errno();
  if (component && icalcomponent_isa(component.get()) != ICAL_VEVENT_COMPONENT) component.reset();
  return component;
}

class EventReader {
 public:
  EventReader(sys_days today, CalendarImport& result, ZoneTable& zones)
      : window_{today, TwoYearsFrom(today), days(1)}, result_(result), zones_(zones) {}

  // Records the occurrences that events with a RECURRENCE-ID replace, before the masters run.
  void NoteOverride(icalcomponent* event) {
    const auto id =
        TimeOfProperty(icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY), zones_);
    if (id) overridden_[Uid(event)].insert(id->Key());
  }

  void Read(icalcomponent* event, const CalendarEventText& text) {
    // A cancelled event is left out, unless an organizer's cancellation names what is to go.
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED && !text.cancels) return;
    const std::string uid = Uid(event);
    const auto id =
        TimeOfProperty(icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY), zones_);
    const std::int64_t idKey = id ? id->Key() : INT64_MIN;
    if (!seen_.insert({uid, idKey}).second && !uid.empty()) {
      ++result_.repeated;
      return;
    }
    const auto start =
        TimeOfProperty(icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY), zones_);
    if (!start) {
      ++result_.undated;
      return;
    }
    ImportedEvent imported{uid, {},   icalcomponent_get_sequence(event), text.cancels, !id,
                           {},  false};
    if (id)
      if (const auto day = Local(*id)) imported.occurrenceDay = Key(day->day);
    imported.recorded = !uid.empty() && (text.message || imported.sequence > 0);
    // libical trims a summary's blanks; the diary keeps them as written.
    const std::string summary = TextProperty(text.text, "SUMMARY");
    const Span span = SpanOf(event, *start);
    cut_ = false;
    taken_.clear();
    startDays_.clear();

    const bool recurs = !id && (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
                                icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY));
    std::map<sys_days, std::string> lines;
    if (!recurs) {
      AddInstance(*start, span, summary, lines, true);
    } else {
      RecurrenceWindow window = window_;
      // How far back an occurrence may start and still run into today (an instance adds two
      // years of days at most).
      window.reach = days(std::min<std::int64_t>(span.days + span.seconds / 86400 + 1, 800));
      const Occurrences found =
          OccurrencesOf(event, *start, Excluded(event, uid, *start), excludedDays_, zones_, window);
      cut_ = found.cut;
      for (const auto& [day, when] : found.starts) startDays_.insert(day);
      for (const auto& [day, when] : found.starts) AddInstance(when, span, summary, lines, false);
      if (lines.empty() && found.before) ++result_.past;
    }
    if (cut_) ++result_.trimmed;
    // Past, or beyond the year 9999: counted, nothing to hold, unless it updates or cancels.
    if (lines.empty() && !imported.recorded) return;
    imported.lines.reserve(lines.size());
    for (auto& [day, line] : lines) imported.lines.push_back(std::move(line));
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

  Span SpanOf(icalcomponent* event, const EventTime& start) {
    Span span;
    std::int64_t length = 0;
    if (const auto end =
            TimeOfProperty(icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY), zones_)) {
      if (start.date != end->date) return span;
      length = end->Key() - start.Key();
    } else if (icalproperty* duration =
                   icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
      length = icaldurationtype_as_int(icalproperty_get_duration(duration));
    } else {
      return span;  // a date: one day long; a time: an instant
    }
    if (length <= 0) return span;
    if (start.date)
      span.days = std::max<std::int64_t>(length / 86400, 1);
    else
      span.seconds = length;
    return span;
  }

  // The starts an event leaves out: its EXDATEs and the ones other components replace.
  std::set<std::int64_t> Excluded(icalcomponent* event, const std::string& uid,
                                  const EventTime& start) {
    std::set<std::int64_t> excluded = overridden_[uid];
    excludedDays_.clear();
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
      const auto when = TimeOfProperty(p, zones_);
      if (!when) continue;
      excluded.insert(when->Key());
      // An all-day EXDATE of a timed event leaves out that whole day.
      if (when->date && !start.date)
        excludedDays_.insert(sys_days(floor<days>(when->wall).time_since_epoch()));
    }
    return excluded;
  }

  // One line for each day the instance covers that no other instance holds; a single event
  // counts its days before today.
  void AddInstance(const EventTime& when, const Span& span, const std::string& summary,
                   std::map<sys_days, std::string>& lines, bool countPast) {
    const auto local = Local(when);
    if (!local) return;
    sys_days first = sys_days(local->day);
    sys_days last = first;
    if (!local->timeOfDay) {
      last = first + days(std::max<std::int64_t>(span.days, 1) - 1);
    } else if (span.seconds > 0) {
      // A zoned end is its start's instant plus the length (a change of the clocks between them
      // does not shift it); a floating one, its wall clock plus the length.
      const seconds length(span.seconds);
      const auto localEnd = when.zone != nullptr
                                ? LocalOfInstant(when.zone->InstantOf(when.wall) + length)
                                : Local(EventTime{when.wall + length, false, nullptr});
      if (localEnd) {
        last = sys_days(localEnd->day);
        // Ending at midnight is ending the day before.
        if (localEnd->secondsOfDay == seconds(0) && last > first) last -= days(1);
      } else {
        last = sys_days(year(9999) / December / 31);
      }
    }
    // At most two years of days for one instance.
    const sys_days bound = first + (window_.horizon - window_.today) - days(1);
    if (last > bound) {
      last = bound;
      cut_ = true;
    }
    for (sys_days day = first; day <= last; day += days(1)) {
      if (day < window_.today) {
        if (countPast) ++result_.past;
        continue;
      }
      if (day >= window_.horizon && !countPast) break;
      const year_month_day ymd{day};
      if (ymd.year() > year(9999)) break;
      // A day another instance starts on is that instance's.
      if ((day != first && startDays_.count(day)) || !taken_.insert(day).second) {
        cut_ = true;
        continue;
      }
      lines.emplace(day, Key(ymd) + ";" +
                             Description(summary, day == first ? local->timeOfDay : std::nullopt,
                                         result_.changedCharacters));
    }
  }

  RecurrenceWindow window_;
  CalendarImport& result_;
  ZoneTable& zones_;
  std::map<std::string, std::set<std::int64_t>> overridden_;
  std::set<std::pair<std::string, std::int64_t>> seen_;
  std::set<sys_days> excludedDays_;
  // The event being read: the days it has lines on, the days its instances start on, whether a
  // bound left something of it out.
  std::set<sys_days> taken_;
  std::set<sys_days> startDays_;
  bool cut_ = false;
};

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
  const CalendarBlocks blocks = BlocksOfCalendar(calendarText);
  if (blocks.events.empty()) throw CalendarError("no tiene ningún evento");

  CalendarImport result;
  ZoneTable zones(blocks.timezones);
  EventReader reader(today, result, zones);
  for (const CalendarEventText& event : blocks.events)
    if (HasProperty(event.text, "RECURRENCE-ID"))
      if (const Component parsed = Parsed(event.text)) reader.NoteOverride(parsed.get());
  for (const CalendarEventText& event : blocks.events) {
    const Component parsed = Parsed(event.text);
    if (parsed)
      reader.Read(parsed.get(), event);
    else
      ++result.undated;
  }
  result.unknownZones = zones.Unknown();
  return result;
}
