// SPDX-License-Identifier: MIT
#pragma once
// A calendar's events added to the current folder's appointments, by the store's own load and
// write: atomic, merged with changes made meanwhile by another program, under the same locks.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "icalendar/DiaryCalendar.h"

class TStrings;

struct ImportCounts {
  std::size_t added = 0;
  std::size_t alreadyThere = 0;  // same day and description in the diary, or the same event twice
  std::size_t past = 0;
  std::size_t changedCharacters = 0;
  std::size_t undated = 0;
  std::size_t unknownZones = 0;
  std::size_t trimmed = 0;
};

// The calendar in a file. Throws CalendarError: the file cannot be read, or what LinesOfCalendar
// throws.
CalendarImport ReadCalendarFile(const std::string& path, std::chrono::sys_days today);

// The calendar's counts, and the lines of it that the two lists of stored lines (upcoming and
// past) do not hold yet, as ImportIntoDiary says, counted as added or already there.
std::vector<std::string> NewLines(const CalendarImport& calendar, const TStrings& upcoming,
                                  const TStrings& past, ImportCounts& counts);

// Adds each line the diary does not hold yet: a line the diary holds n times is added only for
// its copies beyond n, so an import of the same file twice adds nothing the second time, and an
// export of two identical lines comes back as two. Writes nothing when nothing is added. The
// diary's past lines are written back as they were, for the window to announce. The caller holds
// the folder. Throws the store's EInOutError; a bad line of the file (what a load would report)
// is kept, and its message goes to loadError.
ImportCounts ImportIntoDiary(const CalendarImport& calendar, std::string& loadError);

// "Añadidas: 3; ya estaban: 1; pasadas: 2; caracteres cambiados: 1." (UTF-8), and, when there
// were any, the events without a date, the unknown zones and the events the bounds cut.
std::string CountsLine(const ImportCounts& counts);
