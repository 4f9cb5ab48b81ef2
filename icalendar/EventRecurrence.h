// SPDX-License-Identifier: MIT
#pragma once
// When a recurring event starts, within the diary's reach, each event bounded on its own: at most
// its first start of each local day, nothing from two years after today on, and a bounded amount
// of work, so one rule can neither flood the diary nor starve the events after it.
#include <libical/ical.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>

#include "icalendar/EventTimes.h"

struct RecurrenceWindow {
  std::chrono::sys_days today;
  std::chrono::sys_days horizon;  // the first day not taken
  std::chrono::days reach;        // how long before today a start may be and still run into it
};

struct Occurrences {
  std::map<std::chrono::sys_days, EventTime> starts;  // by local day: its first start
  bool before = false;                                // some start lies before today
  bool cut = false;                                   // some start was left out by the bounds
};

// DTSTART (always the first occurrence), its RRULEs and RDATEs, less the excluded starts (their
// keys: EXDATEs and the occurrences that other components replace) and the local days an all-day
// EXDATE of a timed event leaves out.
Occurrences OccurrencesOf(icalcomponent* event, const EventTime& start,
                          const std::set<std::int64_t>& excluded,
                          const std::set<std::chrono::sys_days>& excludedDays, ZoneTable& zones,
                          const RecurrenceWindow& window);
