// SPDX-License-Identifier: MIT
// The load of "Calendario.ddt" into the hidden lists, upcoming and past against today, and the
// shown lists built after, also when the load stops at an error.
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>

#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/AppointmentStoreJobs.h"
#include "book/DateTexts.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

namespace {

// The wait for the locale settings, done once, before the first thing that needs them; none is
// needed when no wait is given.
class SettingsWait {
 public:
  explicit SettingsWait(const std::function<void()>& wait) : wait_(wait), ready_(!wait) {}
  bool Ready() const { return ready_; }
  void operator()() {
    if (!ready_) wait_();
    ready_ = true;
  }

 private:
  const std::function<void()>& wait_;
  bool ready_;
};

// The hidden lists emptied for a load, in an update each. Most lines are upcoming: their store is
// made once at the file's size instead of growing, and their index for as many lines as the file
// could hold (a stored line and its line end take at least twelve bytes; what is never used is
// never touched).
void StartLists(TStrings& upcoming, TStrings& past, std::optional<std::uintmax_t> fileBytes) {
  upcoming.Clear();
  past.Clear();
  if (fileBytes) {
    upcoming.Reserve(static_cast<int>(std::min<std::uintmax_t>(*fileBytes / 12, INT_MAX)),
                     static_cast<std::size_t>(*fileBytes));
  }
  upcoming.BeginUpdate();
  past.BeginUpdate();
}

// Room for a hash of every line the file could hold, touched only as lines come: grown by
// doubling, the blocks it left behind would stay in the heap beside the lists.
void ReserveHashes(LineHashes& hashes, std::uintmax_t fileBytes) {
  try {
    CurrentEngine().ReserveLarge(hashes, static_cast<std::size_t>(fileBytes / 12));
  } catch (const std::exception&) {
    // No such room: the hashes grow as they go, or fail themselves.
  }
}

// Reads the file's lines into the hidden lists, upcoming or past against today, and into hashes
// (when given) the hash of each. Whatever stops the load at a line (a read, also the one the end
// test makes, a bad date, a list that is full) keeps that line and all after it in unread, and is
// thrown. Returns whether a line was past.
bool ReadLines(TextFile& file, const AppointmentLists& lists, KeptPart& unread, LineHashes* hashes,
               SettingsWait& settings) {
  bool anyPast = false;
  const std::chrono::year_month_day today = DateToYmd(Date());
  std::string line;
  ReadToTheEnd(file, kAppointmentsFile, unread, [&] {
    file.ReadLn(line);
    // A key of another form is read with the locale settings.
    const std::optional<std::chrono::year_month_day> usualDay = DateOfUsualKey(line);
    if (!usualDay) settings();
    if ((usualDay ? *usualDay : DayOfStoredLine(line)) < today) {
      lists.pasadas.Add(line);
      anyPast = true;
    } else {
      lists.futuras.Add(line);
    }
    if (hashes) hashes->push_back(LineHash(line));
  });
  return anyPast;
}

}  // namespace

bool LoadAppointments(const AppointmentLists& lists, KeptPart& unread, AppointmentsBase* base,
                      const std::function<void()>& waitForSettings,
                      const std::function<void()>& waitForCollation) {
  SettingsWait settings(waitForSettings);
  if (!FileExists(kAppointmentsFile)) {
    if (base) *base = AppointmentsBase{{.known = true, .stamp = std::nullopt}, {}};
    return false;
  }

  TextFile file(kAppointmentsFile);
  try {
    file.Reset();
  } catch (const EInOutError&) {
    unread.OpenFailed();
    settings();
    // The hidden lists are as they were; the shown ones follow them, as after every load.
    RebuildShownLists(lists);
    throw;
  }

  std::error_code noSize;
  const std::uintmax_t fileBytes = std::filesystem::file_size(kAppointmentsFile, noSize);
  StartLists(lists.futuras, lists.pasadas,
             noSize ? std::nullopt : std::optional<std::uintmax_t>(fileBytes));
  // The sort at the end needs the collator, whose making takes as long as reading many lines;
  // when the settings are not known yet, it is made once they are.
  std::optional<CollationAhead> collation;
  if (settings.Ready()) collation.emplace();
  const auto sortAndShow = [&] {
    collation.reset();
    if (waitForCollation && !settings.Ready()) {
      waitForCollation();
    } else {
      settings();
    }
    lists.futuras.EndUpdate();
    lists.pasadas.EndUpdate();
    settings();
    RebuildShownLists(lists);
  };
  // What was read, for telling later whether another program changed the file.
  LineHashes hashes;
  if (base && !noSize) ReserveHashes(hashes, fileBytes);
  const auto remember = [&, stamp = file.Stamp()] {
    if (!base) return;
    base->known = true;
    base->stamp = stamp;
    base->lines.swap(hashes);
  };

  bool anyPast = false;
  try {
    anyPast = ReadLines(file, lists, unread, base ? &hashes : nullptr, settings);
  } catch (...) {
    // What was read stays in the hidden lists, and the shown lists follow them.
    remember();
    sortAndShow();
    throw;
  }
  remember();
  sortAndShow();
  return anyPast;
}
