// SPDX-License-Identifier: MIT
#pragma once
// A calendar file cut into its components before the library reads any: each event is read on
// its own, so an import holds one event's tree at a time beside the file's text, and keeps what
// the library would change (the blanks around a summary).
#include <string>
#include <string_view>
#include <vector>

struct CalendarEventText {
  std::string_view text;  // BEGIN:VEVENT to END:VEVENT, line ends included
  bool cancels = false;   // its calendar's METHOD is CANCEL
  bool message = false;   // its calendar has a METHOD: an organizer's message (RFC 5546)
};

struct CalendarBlocks {
  std::string timezones;  // every VTIMEZONE of the file, one after another
  std::vector<CalendarEventText> events;
};

// The text must have passed CheckCalendarShape.
CalendarBlocks BlocksOfCalendar(std::string_view text);

// Whether a component's text has a property of this name at its own level (not in a VALARM).
bool HasProperty(std::string_view component, std::string_view name);
// The value of a TEXT property at the component's own level, unfolded and unescaped (RFC 5545
// 3.3.11), blanks kept as written; "" when there is none.
std::string TextProperty(std::string_view component, std::string_view name);
