// SPDX-License-Identifier: MIT
#pragma once
// What earlier imports into a diary took from each event: its SEQUENCE and the lines it gave. A
// stored line says nothing of the event it came from, so this record, kept beside the diary's
// other state under $XDG_STATE_HOME/mi-tarvel/, is what lets an invitation's update replace its
// lines and a cancellation remove them while "Calendario.ddt" keeps its format.
#include <map>
#include <string>
#include <vector>

struct LedgerEntry {
  long sequence = 0;
  std::vector<std::string> lines;  // stored lines, as the import gave them
  bool operator==(const LedgerEntry&) const = default;
};

class ImportLedger {
 public:
  // The record of the current folder's diary: imports-KEY, KEY a hash of the folder's canonical
  // path (as the sync names its files). "" when there is no state folder.
  static std::string FileOfCurrentFolder();

  // A missing file is an empty record. Throws CalendarError when it cannot be read.
  static ImportLedger Load(const std::string& file);
  // Atomically, 0600, its folder made when missing. Throws EInOutError.
  void Save(const std::string& file) const;

  std::map<std::string, LedgerEntry> entries;  // by UID
};
