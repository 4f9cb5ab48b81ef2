// SPDX-License-Identifier: MIT
#include "icalendar/CalendarShape.h"

#include <string>
#include <vector>

#include "icalendar/DiaryCalendar.h"

namespace {

// Walks the text once, line by line, with a stack of the component names still open, and throws
// CalendarError at the first line that breaks the pairing. Names compare in ASCII upper case.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Drops the CR too, so CR LF and bare LF files compare alike.
std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  return line;
}

}  // namespace

void CheckCalendarShape(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    throw CalendarError("no es un calendario iCalendar");
  // A UTF-8 byte order mark would make the first line differ from BEGIN:VCALENDAR.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> open;
  bool begun = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    const bool last = end == std::string_view::npos;
    // Without a line feed end is npos, and end + 1 would wrap to 0: the loop would never finish.
    text.remove_prefix(last ? text.size() : end + 1);
    // A folded line's continuation, or a blank line some programs leave.
    if (line.empty() || line.front() == ' ' || line.front() == '\t') continue;
    const std::string upper = Upper(line);
    if (!begun) {
      if (upper != "BEGIN:VCALENDAR") throw CalendarError("no es un calendario iCalendar");
      begun = true;
    }
    if (upper.rfind("BEGIN:", 0) == 0) {
      open.push_back(upper.substr(6));
    } else if (upper.rfind("END:", 0) == 0) {
      // Only the innermost name may close: with VCALENDAR and VEVENT open, END:VCALENDAR throws.
      if (open.empty() || open.back() != upper.substr(4))
        // A file cut inside its last line ends in half a name.
        throw CalendarError(last ? "está cortado" : "está mal formado");
      open.pop_back();
    }
  }
  if (!begun) throw CalendarError("no es un calendario iCalendar");
  if (!open.empty()) throw CalendarError("está cortado");
}
