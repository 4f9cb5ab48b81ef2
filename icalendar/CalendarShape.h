// SPDX-License-Identifier: MIT
#pragma once
// Whether a text is a whole iCalendar file before the library reads it: the library takes a file
// cut short as if it were complete, and an import of half a calendar would be taken for all of it.
#include <string_view>

// Throws CalendarError when the text does not begin with BEGIN:VCALENDAR, holds a NUL byte, or its
// BEGIN and END lines do not pair up ending with END:VCALENDAR.
void CheckCalendarShape(std::string_view text);
