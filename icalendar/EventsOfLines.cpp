// SPDX-License-Identifier: MIT
// Writing events is plain text work, done here without the library: an export of a large diary
// stays a single pass over its lines. Reading them back is the library's (LinesOfEvents.cpp).
#include <cstdio>
#include <ctime>
#include <string>

#include "book/DateTexts.h"
#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"

namespace {

constexpr std::size_t kFoldAt = 75;
constexpr std::string_view kProdId = "-//Mi Tarvel//Mi Tarvel 2.0//ES";

// The description of a stored line: from its 12th character on, whole (the file holds it so).
std::string_view DescriptionOf(std::string_view line) {
  return line.size() > 11 ? line.substr(11) : std::string_view{};
}

// TEXT escapes of RFC 5545 3.3.11. TEXT holds no control character but the tab: a CR becomes a
// blank, so the words on either side stay apart, and the others are left out and counted.
std::string EscapedText(const std::string& utf8, std::size_t& controls) {
  std::string out;
  out.reserve(utf8.size() + 8);
  for (char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case ';':
        out += "\\;";
        break;
      case ',':
        out += "\\,";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += ' ';
        break;
      case '\t':
        out += c;
        break;
      default:
        if ((c >= 0 && c < 0x20) || c == 0x7F)
          ++controls;
        else
          out += c;
    }
  }
  return out;
}

// Appends one content line, folded at 75 octets (never inside a UTF-8 character), CR LF.
void AppendContentLine(std::string& out, std::string_view line) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    length = std::min(length, line.size() - i);
    if (width + length > kFoldAt) {
      out += "\r\n ";
      width = 1;
    }
    out.append(line.substr(i, length));
    width += length;
    i += length;
  }
  out += "\r\n";
}

void AppendDate(std::string& out, std::chrono::year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  out += text;
}

std::string StampText(std::chrono::sys_seconds stamp) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(stamp);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

std::optional<std::chrono::year_month_day> DayOfLine(std::string_view line) {
  try {
    const auto day = DayOfStoredLine(line);
    if (!day.ok() || day.year() < std::chrono::year(1) || day.year() > std::chrono::year(9999))
      return std::nullopt;
    return day;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

bool AppendEvent(std::string& out, std::string_view line, std::size_t occurrence,
                 const std::string& stamp, std::size_t& controls) {
  const auto day = DayOfLine(line);
  if (!day) return false;
  const std::chrono::year_month_day next{std::chrono::sys_days(*day) + std::chrono::days(1)};
  out += "BEGIN:VEVENT\r\n";
  AppendContentLine(out, "UID:" + AppointmentUid(line, occurrence));
  out += "DTSTAMP:" + stamp + "\r\n";
  out += "DTSTART;VALUE=DATE:";
  AppendDate(out, *day);
  out += "\r\n";
  // The last day of the year 9999 has no next day of four digits: an all-day event without
  // DTEND is one day long (RFC 5545 3.6.1).
  if (next.year() <= std::chrono::year(9999)) {
    out += "DTEND;VALUE=DATE:";
    AppendDate(out, next);
    out += "\r\n";
  }
  const QString description = FromCp1252(DescriptionOf(line));
  AppendContentLine(out, "SUMMARY:" + EscapedText(description.toStdString(), controls));
  out += "TRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
  return true;
}

void AppendCalendarStart(std::string& out) {
  out += "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  AppendContentLine(out, "PRODID:" + std::string(kProdId));
  out += "CALSCALE:GREGORIAN\r\n";
}

}  // namespace

std::optional<std::string> EventOfLine(std::string_view storedLine, std::size_t occurrence,
                                       std::chrono::sys_seconds stamp) {
  std::string out;
  std::size_t controls = 0;
  if (!AppendEvent(out, storedLine, occurrence, StampText(stamp), controls)) return std::nullopt;
  return out;
}

std::optional<std::string> CalendarOfLine(std::string_view storedLine, std::size_t occurrence,
                                          std::chrono::sys_seconds stamp) {
  std::string out;
  AppendCalendarStart(out);
  std::size_t controls = 0;
  if (!AppendEvent(out, storedLine, occurrence, StampText(stamp), controls)) return std::nullopt;
  out += "END:VCALENDAR\r\n";
  return out;
}

CalendarExport CalendarOfLines(const std::vector<std::string_view>& storedLines,
                               std::chrono::sys_seconds stamp) {
  CalendarExport result;
  result.text.reserve(storedLines.size() * 220 + 256);
  AppendCalendarStart(result.text);
  const std::string stampText = StampText(stamp);
  const std::vector<std::size_t> occurrences = OccurrencesOfLines(storedLines);
  for (std::size_t i = 0; i < storedLines.size(); ++i)
    if (!AppendEvent(result.text, storedLines[i], occurrences[i], stampText,
                     result.controlCharacters))
      ++result.unreadable;
  result.text += "END:VCALENDAR\r\n";
  return result;
}
