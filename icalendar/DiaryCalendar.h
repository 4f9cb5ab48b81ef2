// SPDX-License-Identifier: MIT
#pragma once
// The diary as iCalendar (RFC 5545): one stored line is one all-day event, and a calendar's
// events become stored lines again. Exports, imports and a CalDAV copy all go through here, so
// the same line always gets the same event and the same UID.
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The UID of a stored line: a hash of the line's bytes and of its occurrence number among
// identical lines (0 for the first), with a fixed domain part. The same for the same line in
// every run; two identical lines get different ones.
std::string AppointmentUid(std::string_view storedLine, std::size_t occurrence);

// For lines in order: how many lines identical to each stand before it.
std::vector<std::size_t> OccurrencesOfLines(const std::vector<std::string_view>& storedLines);

// The VEVENT of a stored line (CR LF, folded at 75 octets): DTSTART;VALUE=DATE the key's day,
// DTEND the next day (none after 9999-12-31), SUMMARY the description in UTF-8 (a CR a blank,
// other control characters but the tab left out), UID, DTSTAMP. nullopt when the line's date
// cannot be read.
std::optional<std::string> EventOfLine(std::string_view storedLine, std::size_t occurrence,
                                       std::chrono::sys_seconds stamp);
// A whole VCALENDAR (VERSION, PRODID) around one line's event, as a CalDAV resource holds it.
std::optional<std::string> CalendarOfLine(std::string_view storedLine, std::size_t occurrence,
                                          std::chrono::sys_seconds stamp);

struct CalendarExport {
  std::string text;                   // the VCALENDAR with one VEVENT per readable line, in order
  std::size_t unreadable = 0;         // lines left out: their date cannot be read
  std::size_t controlCharacters = 0;  // left out of the descriptions (TEXT cannot hold them)
};
CalendarExport CalendarOfLines(const std::vector<std::string_view>& storedLines,
                               std::chrono::sys_seconds stamp);

// What a calendar's events give the diary. Lines are "yyyy-mm-dd;description" in code page
// 1252: a timed event's local start time (the event's TZID through the file's VTIMEZONE or the
// system's zone database, UTC, or floating) as "HH:MM " before the description, one line for
// each day of a span, a recurrence (RRULE, RDATE, EXDATE, COUNT, UNTIL) expanded from today for
// two years, at most 255 characters.
struct ImportedEvent {
  std::string uid;                 // as the file gives it ("" when it has none)
  std::vector<std::string> lines;  // from today on, in the event's order
  long sequence = 0;               // its SEQUENCE: a higher one is an organizer's update
  bool cancelled = false;          // its calendar's METHOD is CANCEL: its lines are to go
  bool whole = true;               // no RECURRENCE-ID: the event itself, not one occurrence
  std::string occurrenceDay;       // else the "yyyy-mm-dd" of the occurrence it stands for
  // An organizer's message (its calendar has a METHOD) or a SEQUENCE above 0: the record of
  // imports keeps its lines, for its updates and its cancellation.
  bool recorded = false;
};
struct CalendarImport {
  std::vector<ImportedEvent> events;  // those with lines, and every update or cancellation
  std::size_t past = 0;               // days before today, left out
  std::size_t changedCharacters = 0;  // characters code page 1252 lacks ("?") and line breaks
  std::size_t undated = 0;            // events without a readable DTSTART, left out
  std::size_t repeated = 0;           // events whose UID (and RECURRENCE-ID) came before
  std::size_t unknownZones = 0;       // TZIDs nothing knows: their times read as the diary's clock
  std::size_t trimmed = 0;            // events the bounds cut: a second start on one day, or
                                      // days from two years after today on

  std::vector<std::string> Lines() const;  // every event's lines, in order
};

// A file that is not an iCalendar, is cut short or holds no event. The message is UTF-8 Spanish.
class CalendarError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws CalendarError. today: the local day the import counts from.
CalendarImport LinesOfCalendar(std::string_view calendarText, std::chrono::sys_days today);
