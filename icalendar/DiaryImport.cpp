// SPDX-License-Identifier: MIT
#include "icalendar/DiaryImport.h"

#include <fstream>
#include <map>
#include <string_view>

#include "book/AppointmentOrder.h"
#include "book/AppointmentStore.h"
#include "book/DateTexts.h"
#include "book/FileBase.h"
#include "book/KeptPart.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TStrings.h"

namespace {

// Same day and same description, whatever form the line's key has in the file.
std::string Appointment(std::string_view line) {
  try {
    return KeyOfDate(YmdToDate(DayOfStoredLine(line))) + ";" +
           std::string(line.size() > 11 ? line.substr(11) : "");
  } catch (const Exception&) {
    return std::string(line);
  }
}

void CountLines(const TStrings& lines, std::map<std::string, std::size_t>& held) {
  for (int i = 0; i < lines.Count(); ++i) ++held[Appointment(lines.Get(i))];
}

}  // namespace

CalendarImport ReadCalendarFile(const std::string& path, std::chrono::sys_days today) {
  // Read straight into one string: the parse's peak is this text and one event at a time.
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) {
    // A regular file's size is known: no string grown by doubling past it.
    in.seekg(0, std::ios::end);
    if (const std::streamoff size = in.tellg(); size > 0)
      text.reserve(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    in.clear();
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (!in.eof() || in.bad()) throw CalendarError("no se puede leer");
  return LinesOfCalendar(text, today);
}

std::vector<std::string> NewLines(const CalendarImport& calendar, const TStrings& upcoming,
                                  const TStrings& past, ImportCounts& counts) {
  counts.past = calendar.past;
  counts.changedCharacters = calendar.changedCharacters;
  counts.undated = calendar.undated;
  counts.unknownZones = calendar.unknownZones;
  counts.trimmed = calendar.trimmed;
  counts.alreadyThere = calendar.repeated;
  std::map<std::string, std::size_t> held;
  CountLines(upcoming, held);
  CountLines(past, held);
  std::vector<std::string> adding;
  for (const ImportedEvent& event : calendar.events)
    for (const std::string& line : event.lines) {
      // Only lines the diary holds are looked up: a large import into a small diary makes no
      // map of its own lines.
      const auto copies = held.find(line);
      if (copies != held.end() && copies->second > 0) {
        --copies->second;
        ++counts.alreadyThere;
      } else {
        adding.push_back(line);
      }
    }
  counts.added = adding.size();
  return adding;
}

ImportCounts ImportIntoDiary(const CalendarImport& calendar, std::string& loadError) {
  TStrings upcoming{kAppointmentOrder};
  TStrings past{kAppointmentOrder};
  TStrings shownUpcoming;
  TStrings shownPast;
  const AppointmentLists lists{upcoming, past, shownUpcoming, shownPast};
  KeptPart kept;
  AppointmentsBase base;
  try {
    CargarCitas(lists, kept, base);
  } catch (const EConvertError& error) {
    // The store keeps the bad line and all after it, and writes them back.
    loadError = error.Message();
  }

  ImportCounts counts;
  const std::vector<std::string> adding = NewLines(calendar, upcoming, past, counts);
  if (adding.empty()) return counts;
  upcoming.BeginUpdate();
  for (const std::string& line : adding) upcoming.Add(line);
  // A write keeps upcoming lines only; these are the user's, not seen yet in a window.
  for (int i = 0; i < past.Count(); ++i) upcoming.Add(past.Get(i));
  upcoming.EndUpdate();
  past.Clear();
  GuardarCitas(lists, kept, base);
  return counts;
}

std::string CountsLine(const ImportCounts& counts) {
  std::string line = "Añadidas: " + std::to_string(counts.added) +
                     "; ya estaban: " + std::to_string(counts.alreadyThere) +
                     "; pasadas: " + std::to_string(counts.past) +
                     "; caracteres cambiados: " + std::to_string(counts.changedCharacters);
  if (counts.undated > 0) line += "; sin fecha legible: " + std::to_string(counts.undated);
  if (counts.unknownZones > 0)
    line += "; zonas desconocidas: " + std::to_string(counts.unknownZones);
  if (counts.trimmed > 0) line += "; recortadas: " + std::to_string(counts.trimmed);
  return line + ".";
}
