// SPDX-License-Identifier: MIT
// The appointments file through a load and a save: every line read before the load stopped is in
// one of the hidden lists, the upcoming ones in order of their keys; the save writes those upcoming
// lines and then, byte for byte, everything from where the load stopped (a bad line or a byte 26);
// and a second load and save of that file write the same bytes again.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "book/AppointmentOrder.h"
#include "book/AppointmentStore.h"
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

  void Load() {
    try {
      CargarCitas({upcoming, past, shownUpcoming, shownPast}, kept);
    } catch (const EConvertError&) {
      // A bad line stops the load; it and the rest are kept.
    }
  }
  std::string Save() {
    GuardarCitas(upcoming, kept);
    return ReadWholeFile(kAppointmentsFile);
  }
};

std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.Get(i));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    EnterScratchDiary();
    return true;
  }();
  (void)ready;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WriteWholeFile(kAppointmentsFile, bytes);

  Diary diary;
  diary.Load();
  const std::uint64_t stop = diary.kept.active ? diary.kept.offset : bytes.size();
  FUZZ_CHECK(stop <= bytes.size(), "the load stopped past the file's end");

  std::vector<std::string> read;
  for (const ReferenceLine& line : ReadByTheRules(bytes).lines)
    if (line.offset < stop) read.push_back(line.text);
  std::vector<std::string> held = Lines(diary.upcoming);
  const std::vector<std::string> past = Lines(diary.past);
  held.insert(held.end(), past.begin(), past.end());
  std::sort(read.begin(), read.end());
  std::sort(held.begin(), held.end());
  FUZZ_CHECK(read == held, "a line read is in neither list, or one is there twice");
  FUZZ_CHECK(diary.shownUpcoming.Count() == diary.upcoming.Count() &&
                 diary.shownPast.Count() == diary.past.Count(),
             "a shown list is not line for line its hidden one");

  const std::vector<std::string> upcoming = Lines(diary.upcoming);
  for (std::size_t i = 1; i < upcoming.size(); ++i)
    FUZZ_CHECK(upcoming[i - 1].substr(0, kKeyLength) <= upcoming[i].substr(0, kKeyLength),
               "upcoming lines out of date order");

  const std::string saved = diary.Save();
  std::string expected;
  for (const std::string& line : upcoming) expected += line + "\r\n";
  if (diary.kept.active) expected += bytes.substr(stop);
  FUZZ_CHECK(saved == expected, "the save is not the upcoming lines and the kept rest");

  Diary again;
  again.Load();
  FUZZ_CHECK(again.Save() == saved, "a second load and save change the file");
  return 0;
}
