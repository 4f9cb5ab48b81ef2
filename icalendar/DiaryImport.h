// SPDX-License-Identifier: MIT
#pragma once
// A calendar's events added to the current folder's appointments, by the store's own load and
// write: atomic, merged with changes made meanwhile by another program, under the same locks.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "icalendar/DiaryCalendar.h"
#include "icalendar/ImportLedger.h"

class TStrings;

struct ImportCounts {
  std::size_t added = 0;
  std::size_t alreadyThere = 0;  // same day and description in the diary, or the same event twice
  std::size_t past = 0;
  std::size_t changedCharacters = 0;
  std::size_t undated = 0;
  std::size_t unknownZones = 0;
  std::size_t trimmed = 0;
  std::size_t replaced = 0;   // lines of an earlier version of an updated event, taken out
  std::size_t cancelled = 0;  // lines a cancellation took out
  bool cancelling = false;    // the file cancelled something, whether the diary held it or not
  std::string ledgerProblem;  // the record of imports could not be read or written (UTF-8)
};

struct ImportChanges {
  std::vector<std::string> adding;
  std::vector<std::string> removing;  // one copy each of these lines goes from the diary
};
// The calendar's counts, and what it changes in the two lists of stored lines (upcoming and
// past): the lines they do not hold yet, counted as added or already there. With the record of
// earlier imports (ledger, brought up to date; it holds the lines imports of each event added):
// an event with a higher SEQUENCE than the record's takes out the lines the record holds of it
// that it no longer gives, one with a lower SEQUENCE adds nothing, and a cancellation
// (METHOD:CANCEL) takes out every line the record holds of the event, or of the occurrence's day
// for one occurrence. A line the diary held before the event was first imported never goes.
// Without a record (nullptr), nothing is taken out.
ImportChanges ChangesOfImport(const CalendarImport& calendar, const TStrings& upcoming,
                              const TStrings& past, ImportLedger* ledger, ImportCounts& counts);
// The lines ChangesOfImport adds, without a record.
std::vector<std::string> NewLines(const CalendarImport& calendar, const TStrings& upcoming,
                                  const TStrings& past, ImportCounts& counts);

// An import with the current folder's record of earlier imports: its changes, worked out at
// construction, and the record saved once the caller has written the diary. A record that cannot
// be read or written goes to the counts' ledgerProblem; the import goes on without it, and a
// record that could not be read is left as it is.
class RecordedImport {
 public:
  RecordedImport(const CalendarImport& calendar, const TStrings& upcoming, const TStrings& past);
  const ImportChanges& Changes() const { return changes_; }
  const ImportCounts& Counts() const { return counts_; }
  void DiaryWritten();

 private:
  std::string file_;
  bool readable_ = false;
  ImportLedger ledger_;
  ImportLedger before_;
  ImportCounts counts_;
  ImportChanges changes_;
};

// What ApplyChanges took out of each list, to put back when the write fails.
struct TakenOut {
  std::vector<std::string> upcoming;
  std::vector<std::string> past;
};
// Takes one copy of each line changes.removing names out of the lists (upcoming first, then
// past) and adds changes.adding to upcoming.
TakenOut ApplyChanges(const ImportChanges& changes, TStrings& upcoming, TStrings& past);

// Adds each line the diary does not hold yet: a line the diary holds n times is added only for
// its copies beyond n, so an import of the same file twice adds nothing the second time, and an
// export of two identical lines comes back as two. Updates and cancellations go as
// ChangesOfImport says, with the current folder's record of imports, which is saved after the
// diary (a record that cannot be read or written goes to counts.ledgerProblem, and the import
// goes on without it). Writes nothing when nothing changes. The
// diary's past lines are written back as they were, for the window to announce. The caller holds
// the folder. Throws the store's EInOutError; a bad line of the file (what a load would report)
// is kept, and its message goes to loadError.
ImportCounts ImportIntoDiary(const CalendarImport& calendar, std::string& loadError);

// "Añadidas: 3; ya estaban: 1; pasadas: 2; caracteres cambiados: 1." (UTF-8), and, when there
// were any, the events without a date, the unknown zones and the events the bounds cut.
std::string CountsLine(const ImportCounts& counts);
