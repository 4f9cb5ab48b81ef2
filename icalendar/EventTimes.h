// SPDX-License-Identifier: MIT
#pragma once
// An event's dates and times as the file writes them (a wall clock, its zone or none, or a
// day), and what they are in the diary: a local day and a time of day. Every year from 1 to 9999.
#include <libical/ical.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "icalendar/EventZones.h"

struct EventTime {
  std::chrono::local_seconds wall;  // as written; a date: its midnight
  bool date = false;
  const EventZone* zone = nullptr;  // nullptr: a date, or a floating time (the diary's clock)

  // Comparable among the times of one event: the instant, or the wall clock of a floating time.
  std::int64_t Key() const;
};

// The time a DTSTART, DTEND, RECURRENCE-ID, EXDATE or RDATE property holds (an RDATE period: its
// start), its TZID found in the table. nullopt when it has none or it is not a date of the years
// 1 to 9999.
std::optional<EventTime> TimeOfProperty(icalproperty* property, ZoneTable& zones);
// The same for a time libical hands over (a recurrence's occurrence), in a zone already known.
std::optional<EventTime> TimeOfValue(icaltimetype value, const EventZone* zone);
// libical's form of a wall clock, without its zone: recurrences are worked out on the wall clock.
icaltimetype WallValue(const EventTime& time);

// An instant as the diary sees it: its local day (the process's zone), and its time of day
// when it has one.
struct LocalTime {
  std::chrono::year_month_day day;
  std::optional<std::chrono::minutes> timeOfDay;  // nullopt: an all-day date
  std::chrono::seconds secondsOfDay{0};
};
std::optional<LocalTime> Local(const EventTime& time);
// The local day and time an instant is, in the diary's zone.
std::optional<LocalTime> LocalOfInstant(std::chrono::sys_seconds instant);
