// SPDX-License-Identifier: MIT
// A calendar file imported into a diary, as --import does: a file that is refused leaves the
// diary byte for byte as it was; an accepted one gives only whole stored lines (a key of today or
// later, ";", at most 255 characters, no line break), the diary afterwards holds every line it
// held and the added ones, and a second import of the same file adds nothing and, whatever
// updates and cancellations the file holds, takes out no line the diary had before.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "book/AppointmentStore.h"
#include "icalendar/DiaryCalendar.h"
#include "icalendar/DiaryImport.h"
#include "icalendar/ImportLedger.h"

namespace {

constexpr const char* kDiary = "2024-03-05;hoy\r\n2024-03-01;pasada\r\n2024-04-01;Dentista\r\n";
const auto kToday = std::chrono::sys_days(std::chrono::year(2024) / 3 / 5);

std::vector<std::string> SortedLines(const std::string& file) {
  std::vector<std::string> lines;
  for (const ReferenceLine& line : ReadByTheRules(file).lines) lines.push_back(line.text);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    setenv("TZ", "Europe/Madrid", 1);
    tzset();
    EnterScratchDiary();
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  WriteWholeFile(kAppointmentsFile, kDiary);
  // Each input is a first import: no record of earlier ones.
  std::remove(ImportLedger::FileOfCurrentFolder().c_str());

  CalendarImport calendar;
  try {
    calendar = LinesOfCalendar(text, kToday);
  } catch (const CalendarError&) {
    FUZZ_CHECK(ReadWholeFile(kAppointmentsFile) == kDiary, "a refused calendar changed the diary");
    return 0;
  }
  for (const std::string& line : calendar.Lines()) {
    FUZZ_CHECK(line.size() >= 11 && line.size() <= 11 + 255, "a line of the wrong length");
    FUZZ_CHECK(line[10] == ';' && line.substr(0, 10) >= "2024-03-05", "a line with a bad key");
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos, "a line with a line break");
  }

  std::string loadError;
  const ImportCounts counts = ImportIntoDiary(calendar, loadError);
  FUZZ_CHECK(loadError.empty(), "the diary's own lines did not load");
  const std::vector<std::string> after = SortedLines(ReadWholeFile(kAppointmentsFile));
  std::vector<std::string> expected = SortedLines(kDiary);
  FUZZ_CHECK(after.size() == expected.size() + counts.added, "the diary lost or gained lines");
  FUZZ_CHECK(std::includes(after.begin(), after.end(), expected.begin(), expected.end()),
             "a line of the diary is gone");

  // A first import takes out nothing: nothing it added before can go.
  FUZZ_CHECK(counts.replaced == 0 && counts.cancelled == 0, "a first import took lines out");

  const ImportCounts again = ImportIntoDiary(calendar, loadError);
  FUZZ_CHECK(again.added == 0, "a second import added lines");
  const std::vector<std::string> last = SortedLines(ReadWholeFile(kAppointmentsFile));
  FUZZ_CHECK(std::includes(last.begin(), last.end(), expected.begin(), expected.end()),
             "a line the diary held before the imports is gone");
  return 0;
}
