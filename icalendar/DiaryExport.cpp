// SPDX-License-Identifier: MIT
#include "icalendar/DiaryExport.h"

#include <string>
#include <vector>

#include "book/AppointmentStore.h"
#include "platform/runtime/TextFile.h"

// Reads the stored lines into memory in file order and hands them to CalendarOfLines; a missing
// file leaves the list empty.
CalendarExport ExportDiary(std::chrono::sys_seconds stamp) {
  std::vector<std::string> lines;
  if (FileExists(kAppointmentsFile)) {
    TextFile file(kAppointmentsFile);
    file.Reset();
    std::string line;
    while (!file.Eof()) {
      file.ReadLn(line);
      lines.push_back(line);
    }
    file.Close();
  }
  // The views point into lines, which outlives the call.
  return CalendarOfLines(std::vector<std::string_view>(lines.begin(), lines.end()), stamp);
}
