// SPDX-License-Identifier: MIT
#include "caldav/EventPatch.h"

#include <libical/ical.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/CodePage1252.h"

namespace {

using namespace std::chrono;

// Edits a copy of an event's iCalendar text through libical, leaving alone what the diary does not
// show. One function moves and renames a single event, the other takes occurrences out of a
// recurring one with EXDATE. Both parse the text into a tree, change its master event and write it
// out again. The new text is then read back the way an import reads it, and unless that gives
// exactly the expected diary lines the result is nullopt. A caller thus gets a checked text or
// none.
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// libical's texts live in a ring of its own: let them go when the patch is done.
struct TemporaryTextsFreed {
  TemporaryTextsFreed() = default;
  TemporaryTextsFreed(const TemporaryTextsFreed&) = delete;
  TemporaryTextsFreed& operator=(const TemporaryTextsFreed&) = delete;
  ~TemporaryTextsFreed() { icalmemory_free_ring(); }
};

// A stored line's parts: its day, its "HH:MM " when it has one, the text after.
struct LineParts {
  sys_days day;
  std::optional<minutes> time;
  std::string text;  // code page 1252
};

// "2024-03-05;09:30 Dentist" gives 5 March 2024, 570 minutes and "Dentist". The text may be empty,
// but the ten characters of the date and the semicolon must be there.
std::optional<LineParts> PartsOf(std::string_view line) {
  if (line.size() < 11 || line[4] != '-' || line[7] != '-' || line[10] != ';') return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (line[i] < '0' || line[i] > '9') return -1;
      value = value * 10 + (line[i] - '0');
    }
    return value;
  };
  const year_month_day ymd{year(number(0, 4)), month(static_cast<unsigned>(number(5, 2))),
                           day(static_cast<unsigned>(number(8, 2)))};
  if (!ymd.ok()) return std::nullopt;
  LineParts parts{sys_days(ymd), std::nullopt, std::string(line.substr(11))};
  const std::string_view rest = line.substr(11);
  if (rest.size() >= 6 && rest[2] == ':' && rest[5] == ' ') {
    const int h = number(11, 2), m = number(14, 2);
    // Digits out of range do not make the line invalid: "25:10 x" keeps all of it as text, with no
    // time. number gives -1 for anything but digits, which fails here as well.
    if (h >= 0 && h < 24 && m >= 0 && m < 60) {
      parts.time = minutes(h * 60 + m);
      parts.text = std::string(rest.substr(6));
    }
  }
  return parts;
}

// The master VEVENT: the first one without a RECURRENCE-ID.
icalcomponent* MasterOf(icalcomponent* calendar) {
  for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
    if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY) == nullptr) return e;
  // Reached when there is no VEVENT, or when each one stands for a single changed occurrence.
  return nullptr;
}

bool Recurs(icalcomponent* event) {
  return icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) != nullptr ||
         icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) != nullptr;
}

// An instant's day and time as the diary shows it (the import's reading).
std::optional<std::pair<sys_days, std::optional<minutes>>> Local(icaltimetype t) {
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
  if (t.is_date)
    return std::pair{sys_days(year(t.year) / t.month / t.day), std::optional<minutes>()};
  // A time with a zone is converted to this machine's local time, which can change the day: 22:30
  // UTC is 00:30 of the next day where local time is two hours ahead. A time without a zone is
  // taken as written.
  if (t.zone != nullptr) {
    const std::time_t instant = icaltime_as_timet_with_zone(t, t.zone);
    std::tm tm{};
    if (localtime_r(&instant, &tm) == nullptr) return std::nullopt;
    // tm counts years from 1900 and months from 0.
    return std::pair{sys_days(year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday),
                     std::optional<minutes>(tm.tm_hour * 60 + tm.tm_min)};
  }
  return std::pair{sys_days(year(t.year) / t.month / t.day),
                   std::optional<minutes>(t.hour * 60 + t.minute)};
}

std::vector<std::string> LinesOf(std::string_view calendar, sys_days today) {
  try {
    return LinesOfCalendar(calendar, today).Lines();
  } catch (const CalendarError&) {
    return {};
  }
}

std::string Text(icalcomponent* calendar) {
  char* text = icalcomponent_as_ical_string_r(calendar);
  std::string out = text == nullptr ? std::string() : std::string(text);
  // The _r variant hands over memory the caller owns, so it is freed here once copied.
  std::free(text);
  return out;
}

void Shift(icalproperty* property, int dayCount, int minuteCount) {
  // An event may have no DTEND, for instance one with a DURATION; there is then nothing to move.
  if (property == nullptr) return;
  icaltimetype t = icalproperty_get_dtstart(property);
  if (icalproperty_isa(property) == ICAL_DTEND_PROPERTY) t = icalproperty_get_dtend(property);
  // Carries over midnight and month ends: 23:30 plus 60 minutes is 00:30 of the next day. An
  // all-day date moves by whole days.
  icaltime_adjust(&t, dayCount, 0, t.is_date ? 0 : minuteCount, 0);
  if (icalproperty_isa(property) == ICAL_DTEND_PROPERTY)
    icalproperty_set_dtend(property, t);
  else
    icalproperty_set_dtstart(property, t);
}

}  // namespace

std::optional<std::string> WithLineEdited(std::string_view calendar, std::string_view oldLine,
                                          std::string_view newLine, sys_days today) {
  // Declared first so that it is destroyed last, after the component tree.
  const TemporaryTextsFreed freed;
  const auto before = PartsOf(oldLine);
  const auto after = PartsOf(newLine);
  if (!before || !after) return std::nullopt;
  const Component root(icalparser_parse_string(std::string(calendar).c_str()));
  if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) return std::nullopt;
  icalcomponent* event = MasterOf(root.get());
  // A recurring event stands for many lines, and moving its start would move them all.
  if (event == nullptr || Recurs(event)) return std::nullopt;
  icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
  if (start == nullptr) return std::nullopt;
  const bool timed = !icalproperty_get_dtstart(start).is_date;
  // A timed event's line keeps a time: without one the text would take it as words.
  if (timed != before->time.has_value() || timed != after->time.has_value()) return std::nullopt;
  // From 5 March 09:30 to 6 March 08:00 is 1 day and -90 minutes; the two together give the real
  // shift of 22 and a half hours.
  const int dayCount = static_cast<int>((after->day - before->day).count());
  const int minuteCount = timed ? static_cast<int>((*after->time - *before->time).count()) : 0;
  // Start and end move by the same amount, so the event keeps its length. The shift is measured in
  // the diary's local time but applied in the event's own zone; where the two disagree, such as
  // around a clock change, the comparison at the end rejects the result.
  Shift(start, dayCount, minuteCount);
  Shift(icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY), dayCount, minuteCount);
  // Held in a variable because the call below takes a bare pointer into its bytes.
  const QByteArray summary = FromCp1252(after->text).toUtf8();
  icalcomponent_set_summary(event, summary.constData());
  if (icalproperty* sequence = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY))
    icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
  std::string patched = Text(root.get());
  // The event has to read back as this one line, no more and no fewer.
  if (LinesOf(patched, today) != std::vector<std::string>{std::string(newLine)})
    return std::nullopt;
  return patched;
}

std::optional<std::string> WithOccurrencesExcluded(std::string_view calendar,
                                                   const std::vector<std::string>& lines,
                                                   sys_days today) {
  const TemporaryTextsFreed freed;
  const Component root(icalparser_parse_string(std::string(calendar).c_str()));
  if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) return std::nullopt;
  icalcomponent* event = MasterOf(root.get());
  if (event == nullptr) return std::nullopt;
  icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
  // Only the rule is walked below, so a line that comes from an RDATE alone finds no occurrence
  // and ends in nullopt.
  if (rrule == nullptr) return std::nullopt;
  const icaltimetype start = icalcomponent_get_dtstart(event);
  icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
  const icalparameter* zone = icalproperty_get_first_parameter(startProperty, ICAL_TZID_PARAMETER);
  const std::vector<std::string> wereThere = LinesOf(calendar, today);

  std::vector<std::pair<sys_days, std::optional<minutes>>> wanted;
  for (const std::string& line : lines) {
    const auto parts = PartsOf(line);
    if (!parts) return std::nullopt;
    wanted.emplace_back(parts->day, parts->time);
  }
  // Needs at least one line. Pairs compare by day first, so the greatest one holds the latest day.
  const sys_days last = std::max_element(wanted.begin(), wanted.end())->first;
  const std::unique_ptr<icalrecur_iterator, void (*)(icalrecur_iterator*)> it(
      icalrecur_iterator_new(icalproperty_get_rrule(rrule), start), icalrecur_iterator_free);
  if (!it) return std::nullopt;
  std::size_t found = 0;
  // Bounded: two years of a rule by the minute is far more than any diary line stands for.
  for (int step = 0; step < 1'100'000 && found < wanted.size(); ++step) {
    const icaltimetype when = icalrecur_iterator_next(it.get());
    // A null time means the rule has run out, by its COUNT or UNTIL.
    if (icaltime_is_null_time(when)) break;
    const auto local = Local(when);
    if (!local) continue;
    // Occurrences come in order of time, so past the last wanted day no more can match. Later
    // times on that same day are still looked at.
    if (local->first > last) break;
    // Day and time must both agree; an all-day line has no time and so matches just an all-day
    // occurrence.
    const auto match = std::find(wanted.begin(), wanted.end(), *local);
    if (match == wanted.end()) continue;
    icalproperty* exdate = icalproperty_new_exdate(when);
    // The exclusion has to name the moment in the same zone as the start. A UTC time already says
    // so itself and takes no TZID. The parameter is cloned because the start property owns the
    // original.
    if (zone != nullptr && !icaltime_is_utc(when))
      icalproperty_add_parameter(exdate, icalparameter_new_clone(const_cast<icalparameter*>(zone)));
    // The event owns the new property from here on, so it is not freed separately.
    icalcomponent_add_property(event, exdate);
    ++found;
  }
  // All or nothing: a line with no occurrence leaves the count short, and so does one line given
  // twice but matched by a single occurrence.
  if (found != wanted.size()) return std::nullopt;
  if (icalproperty* sequence = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY))
    icalproperty_set_sequence(sequence, icalproperty_get_sequence(sequence) + 1);
  std::string patched = Text(root.get());
  // Exactly those lines gone, every other one as it was.
  std::vector<std::string> expected = wereThere;
  for (const std::string& line : lines) {
    const auto at = std::find(expected.begin(), expected.end(), line);
    // The walk compared day and time but not the words, so a line with another text is caught
    // here.
    if (at == expected.end()) return std::nullopt;
    expected.erase(at);
  }
  // Order counts as well as content. An exclusion that took away a line nobody named is rejected
  // too.
  if (LinesOf(patched, today) != expected) return std::nullopt;
  return patched;
}
