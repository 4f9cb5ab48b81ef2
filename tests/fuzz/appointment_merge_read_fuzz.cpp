// SPDX-License-Identifier: MIT
// The appointments file as a merged write reads it: a diary that holds nothing finds the file
// changed by another program and merges. The lists then hold what a load of that file gives, the
// part kept unread is the one a load keeps, and the file is those upcoming lines and that part.
// The input stands between two runs of ordinary lines of about 70 KiB each, so the file is read in
// more than one block and the input is where two blocks meet.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "book/AppointmentOrder.h"
#include "book/AppointmentStore.h"
#include "book/FileBase.h"
#include "book/KeptPart.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TStrings.h"

namespace {

struct Diary {
  TStrings upcoming{kAppointmentOrder};
  TStrings past{kAppointmentOrder};
  TStrings shownUpcoming;
  TStrings shownPast;
  KeptPart kept;
  AppointmentsBase base;

  AppointmentLists Listas() { return {upcoming, past, shownUpcoming, shownPast}; }
};

std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.Get(i));
  return lines;
}

std::string OrdinaryLines(int first) {
  std::string lines;
  for (int i = first; i < first + 3000; ++i)
    lines += "2024-05-" + std::to_string(10 + i % 19) + ";cita " + std::to_string(i) + "\r\n";
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    EnterScratchDiary();
    return true;
  }();
  (void)ready;
  static const std::string before = OrdinaryLines(0), after = OrdinaryLines(3000);
  const std::string bytes = before + std::string(reinterpret_cast<const char*>(data), size) + after;

  // The answer: a load of the file.
  WriteWholeFile(kAppointmentsFile, bytes);
  Diary loaded;
  try {
    CargarCitas(loaded.Listas(), loaded.kept);
  } catch (const EConvertError&) {
    // A bad line stops the load; it and the rest are kept.
  }

  Diary merged;
  WriteWholeFile(kAppointmentsFile, "");
  CargarCitas(merged.Listas(), merged.kept, merged.base);
  // Another program's write: a new file in the old one's place.
  WriteWholeFile("changed", bytes);
  std::rename("changed", kAppointmentsFile);
  FUZZ_CHECK(GuardarCitas(merged.Listas(), merged.kept, merged.base), "the change went unseen");

  const std::vector<std::string> upcoming = Lines(merged.upcoming);
  FUZZ_CHECK(upcoming == Lines(loaded.upcoming), "the merge took other upcoming lines");
  FUZZ_CHECK(Lines(merged.past) == Lines(loaded.past), "the merge took other past lines");
  FUZZ_CHECK(Lines(merged.shownUpcoming) == Lines(loaded.shownUpcoming) &&
                 Lines(merged.shownPast) == Lines(loaded.shownPast),
             "a shown list is not the one a load shows");
  FUZZ_CHECK(merged.kept.active == loaded.kept.active &&
                 (!loaded.kept.active || merged.kept.bytes == loaded.kept.bytes),
             "the merge kept another part unread");

  std::string written = ReadWholeFile(kAppointmentsFile);
  if (loaded.kept.active && loaded.kept.bytes) {
    FUZZ_CHECK(written.size() >= loaded.kept.bytes->size() &&
                   written.compare(written.size() - loaded.kept.bytes->size(), std::string::npos,
                                   *loaded.kept.bytes) == 0,
               "the file does not end with the part kept unread");
    written.resize(written.size() - loaded.kept.bytes->size());
  }
  // Past lines taken from the file are written this once, in order among the upcoming ones.
  std::vector<std::string> writtenLines;
  for (const ReferenceLine& line : ReadByTheRules(written).lines) writtenLines.push_back(line.text);
  std::vector<std::string> all = Lines(merged.past);
  all.insert(all.end(), upcoming.begin(), upcoming.end());
  std::sort(all.begin(), all.end());
  std::sort(writtenLines.begin(), writtenLines.end());
  FUZZ_CHECK(writtenLines == all, "the file is not the merged lines and the part kept unread");
  return 0;
}
