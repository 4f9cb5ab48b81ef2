// SPDX-License-Identifier: MIT
#include "icalendar/DiaryImport.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "book/AppointmentOrder.h"
#include "book/AppointmentStore.h"
#include "book/DateTexts.h"
#include "book/FileBase.h"
#include "book/KeptPart.h"
#include "platform/runtime/CodePage1252.h"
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

ImportChanges ChangesOfImport(const CalendarImport& calendar, const TStrings& upcoming,
                              const TStrings& past, ImportLedger* ledger, ImportCounts& counts) {
  counts.past = calendar.past;
  counts.changedCharacters = calendar.changedCharacters;
  counts.undated = calendar.undated;
  counts.unknownZones = calendar.unknownZones;
  counts.trimmed = calendar.trimmed;
  counts.alreadyThere = calendar.repeated;
  std::map<std::string, std::size_t> held;
  CountLines(upcoming, held);
  CountLines(past, held);
  ImportChanges changes;
  // Takes one copy of a line out of the diary, when it holds one.
  const auto takeOut = [&](const std::string& line) {
    const auto copies = held.find(line);
    if (copies == held.end() || copies->second == 0) return false;
    --copies->second;
    changes.removing.push_back(line);
    return true;
  };
  // The lines each updated event gives now: an old line among them stays where it is.
  std::map<std::string, std::multiset<std::string>> renewedLines;
  if (ledger != nullptr)
    for (const ImportedEvent& event : calendar.events) {
      if (!event.recorded || event.cancelled) continue;
      const auto known = ledger->entries.find(event.uid);
      if (known != ledger->entries.end() && event.sequence > known->second.sequence)
        renewedLines[event.uid].insert(event.lines.begin(), event.lines.end());
    }

  for (const ImportedEvent& event : calendar.events) {
    LedgerEntry* known = nullptr;
    if (ledger != nullptr && event.recorded)
      if (const auto entry = ledger->entries.find(event.uid); entry != ledger->entries.end())
        known = &entry->second;
    if (event.cancelled) {
      // Only what imports of this event added goes: never a line the user had of their own.
      counts.cancelling = true;
      if (known != nullptr && event.whole) {
        for (const std::string& line : known->lines)
          if (takeOut(line)) ++counts.cancelled;
        ledger->entries.erase(event.uid);
      } else if (known != nullptr && !event.occurrenceDay.empty()) {
        // One occurrence: the lines the record holds of its day.
        const std::string day = event.occurrenceDay + ";";
        std::erase_if(known->lines, [&](const std::string& line) {
          if (line.rfind(day, 0) != 0) return false;
          if (takeOut(line)) ++counts.cancelled;
          return true;
        });
      }
      continue;
    }
    if (known != nullptr && event.sequence < known->sequence) {
      // An older version than the one the diary took: a newer one is already there.
      counts.alreadyThere += event.lines.size();
      continue;
    }
    const std::vector<std::string> previous = known ? known->lines : std::vector<std::string>{};
    if (known != nullptr && event.sequence > known->sequence) {
      std::multiset<std::string>& now = renewedLines[event.uid];
      for (const std::string& line : known->lines) {
        if (const auto same = now.find(line); same != now.end())
          now.erase(same);
        else if (takeOut(line))
          ++counts.replaced;
      }
      known->lines.clear();
      known->sequence = event.sequence;
    }
    LedgerEntry* entry = nullptr;
    if (ledger != nullptr && event.recorded) {
      entry = &ledger->entries[event.uid];
      if (known == nullptr && entry->lines.empty()) entry->sequence = event.sequence;
    }
    for (const std::string& line : event.lines) {
      // Only lines the diary holds are looked up: a large import into a small diary makes no
      // map of its own lines.
      const auto copies = held.find(line);
      const bool there = copies != held.end() && copies->second > 0;
      if (there) {
        --copies->second;
        ++counts.alreadyThere;
      } else {
        changes.adding.push_back(line);
      }
      // The record holds what imports of the event added, and keeps it while versions give it.
      const bool ours =
          !there || std::find(previous.begin(), previous.end(), line) != previous.end();
      if (entry != nullptr && ours &&
          std::find(entry->lines.begin(), entry->lines.end(), line) == entry->lines.end())
        entry->lines.push_back(line);
    }
  }
  counts.added = changes.adding.size();
  return changes;
}

std::vector<std::string> NewLines(const CalendarImport& calendar, const TStrings& upcoming,
                                  const TStrings& past, ImportCounts& counts) {
  return ChangesOfImport(calendar, upcoming, past, nullptr, counts).adding;
}

RecordedImport::RecordedImport(const CalendarImport& calendar, const TStrings& upcoming,
                               const TStrings& past)
    : file_(ImportLedger::FileOfCurrentFolder()), readable_(!file_.empty()) {
  try {
    ledger_ = ImportLedger::Load(file_);
  } catch (const CalendarError& error) {
    readable_ = false;
    counts_.ledgerProblem = error.what();
  }
  before_ = ledger_;
  changes_ = ChangesOfImport(calendar, upcoming, past, &ledger_, counts_);
}

void RecordedImport::DiaryWritten() {
  if (!readable_ || ledger_.entries == before_.entries) return;
  try {
    ledger_.Save(file_);
  } catch (const Exception& error) {
    counts_.ledgerProblem = "no se puede escribir el registro de importaciones " + file_ + ": " +
                            FromCp1252(error.Message()).toStdString();
  }
}

TakenOut ApplyChanges(const ImportChanges& changes, TStrings& upcoming, TStrings& past) {
  TakenOut taken;
  std::map<std::string, std::size_t> going;
  for (const std::string& line : changes.removing) ++going[line];
  for (auto [list, out] : {std::pair{&upcoming, &taken.upcoming}, std::pair{&past, &taken.past}}) {
    std::vector<int> drop;
    for (int i = 0; i < list->Count() && !going.empty(); ++i) {
      const auto copies = going.find(Appointment(list->Get(i)));
      if (copies == going.end()) continue;
      drop.push_back(i);
      out->push_back(list->operator[](i));
      if (--copies->second == 0) going.erase(copies);
    }
    if (!drop.empty()) list->Splice(drop, {});
  }
  upcoming.BeginUpdate();
  for (const std::string& line : changes.adding) upcoming.Add(line);
  upcoming.EndUpdate();
  return taken;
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

  RecordedImport import(calendar, upcoming, past);
  const ImportChanges& changes = import.Changes();
  if (!changes.adding.empty() || !changes.removing.empty()) {
    ApplyChanges(changes, upcoming, past);
    // A write keeps upcoming lines only; these are the user's, not seen yet in a window.
    upcoming.BeginUpdate();
    for (int i = 0; i < past.Count(); ++i) upcoming.Add(past.Get(i));
    upcoming.EndUpdate();
    past.Clear();
    GuardarCitas(lists, kept, base);
  }
  import.DiaryWritten();
  return import.Counts();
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
  if (counts.replaced > 0) line += "; sustituidas: " + std::to_string(counts.replaced);
  if (counts.cancelling) line += "; anuladas: " + std::to_string(counts.cancelled);
  line += ".";
  // The diary took the import; only the updates and cancellations still to come would miss it.
  if (!counts.ledgerProblem.empty())
    line += " Aviso: " + counts.ledgerProblem +
            "; una versión nueva de estas invitaciones se "
            "añadiría junto a la que ya está.";
  return line;
}
