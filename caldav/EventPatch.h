// SPDX-License-Identifier: MIT
#pragma once
// Changes made to a server's event in place, so that every property the diary does not show
// (zone, duration, alarms, attendees, its UID) stays as the phone wrote it: an edited line
// moves the event's start and end by as much as the line's day and time moved and gives it the
// line's text as its summary; a line taken out of a recurring event becomes an EXDATE of that
// occurrence. Each result is checked by reading it back as the import does: it must give
// exactly the lines asked for, else nullopt and the sync does without the patch.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The calendar of a one-line, non-recurring event whose line was oldLine, as newLine says.
std::optional<std::string> WithLineEdited(std::string_view calendar, std::string_view oldLine,
                                          std::string_view newLine, std::chrono::sys_days today);

// The calendar of a recurring event without the occurrences these of its lines stand for.
std::optional<std::string> WithOccurrencesExcluded(std::string_view calendar,
                                                   const std::vector<std::string>& lines,
                                                   std::chrono::sys_days today);
