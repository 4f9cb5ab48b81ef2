// SPDX-License-Identifier: MIT
// The save when another program changed the file since it was read: the three-way merge of what
// was read, the window's lines and the file, written, then taken into the lists.
#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

#include "book/AppointmentFileScan.h"
#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/AppointmentStoreJobs.h"
#include "book/DateTexts.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

namespace {

// The merge of the window's lines with the file as it is now.
struct Merge {
  FileAppointments theirs;
  // The hash of each of the window's lines.
  LargeNumbers ours;
  MergeChanges changes;
  // The lines the file adds, in order.
  std::vector<std::string> added;
};

Merge MergeWithFile(const TStrings& upcoming, const AppointmentsBase& base) {
  Merge merge;
  // The window's lines are hashed beside the read of the file, or when they are asked for.
  // Nothing changes the list meanwhile.
  const Engine& engine = CurrentEngine();
  std::future<LargeNumbers> hashesOfOurs = engine.HashBeside(upcoming.Lines(), LineHash);
  TextFile file(kAppointmentsFile);
  // Most of the file is what was last read or written.
  engine.ReserveLarge(merge.theirs.hashes, base.lines.size() + base.lines.size() / 8);
  engine.ReserveLarge(merge.theirs.starts, base.lines.size() + base.lines.size() / 8 + 1);
  ScanAppointmentFile(file, kAppointmentsFile, merge.theirs);
  merge.ours = hashesOfOurs.get();
  merge.changes = MergeAppointmentLines(base.lines, merge.ours, merge.theirs.hashes);
  merge.added.reserve(merge.changes.added.size());
  for (const int i : merge.changes.added)
    merge.added.push_back(LineOfFile(file, merge.theirs, static_cast<std::size_t>(i)));
  std::stable_sort(
      merge.added.begin(), merge.added.end(),
      [](std::string_view a, std::string_view b) { return kAppointmentOrder.Compare(a, b) < 0; });
  return merge;
}

// Where each added line goes in the upcoming list: after the equal lines already there, as an
// addition puts it. A search per added line, not a comparison per line of the list.
std::vector<int> PlacesOf(const std::vector<std::string>& added, const TStrings& upcoming) {
  std::vector<int> places;
  places.reserve(added.size());
  for (const std::string_view line : added) {
    int low = places.empty() ? 0 : places.back();
    int high = upcoming.Count();
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if (kAppointmentOrder.Compare(line, upcoming.Get(middle)) < 0)
        high = middle;
      else
        low = middle + 1;
    }
    places.push_back(low);
  }
  return places;
}

// What the merge writes and what the lists then take.
struct MergedWrite {
  // The window's lines in runs, without those that go out, and each added line at its place.
  std::vector<TextFile::LineRun> runs;
  // The hash of each line written, in file order.
  LineHashes written;
  // The added lines for the upcoming list, at their index in it as it will be, and those dated
  // before today, for the past list.
  std::vector<std::pair<int, std::string>> toUpcoming;
  std::vector<std::string> toPast;
  // The bytes of the added lines with their line ends.
  std::uint64_t addedBytes = 0;
};

MergedWrite PlanWrite(const TStrings& upcoming, const Merge& merge) {
  const std::vector<int>& dropped = merge.changes.dropped;
  const std::vector<std::string>& added = merge.added;
  const std::vector<int> places = PlacesOf(added, upcoming);
  const std::chrono::year_month_day today = DateToYmd(Date());
  MergedWrite w;
  CurrentEngine().ReserveLarge(w.written, merge.ours.size() + added.size());
  int index = 0;  // in the upcoming list as it will be
  const auto takeAdded = [&](std::string_view line) {
    w.runs.push_back({.lines = nullptr, .first = 0, .last = 0, .line = line});
    w.written.push_back(LineHash(line));
    w.addedBytes += line.size() + 2;
    if (DayOfStoredLine(line) < today) {
      w.toPast.emplace_back(line);
    } else {
      w.toUpcoming.emplace_back(index++, std::string(line));
    }
  };
  const int n = upcoming.Count();
  std::size_t nextDropped = 0, nextAdded = 0;
  for (int i = 0; i < n;) {
    while (nextAdded < added.size() && places[nextAdded] == i) takeAdded(added[nextAdded++]);
    if (nextDropped < dropped.size() && dropped[nextDropped] == i) {
      ++nextDropped;
      ++i;
      continue;
    }
    // Up to the next line that goes out or comes in.
    int end = n;
    if (nextDropped < dropped.size()) end = std::min(end, dropped[nextDropped]);
    if (nextAdded < added.size()) end = std::min(end, places[nextAdded]);
    w.runs.push_back({.lines = &upcoming, .first = i, .last = end, .line = {}});
    w.written.insert(w.written.end(), merge.ours.begin() + i, merge.ours.begin() + end);
    index += end - i;
    i = end;
  }
  while (nextAdded < added.size()) takeAdded(added[nextAdded++]);
  return w;
}

// The lists take the merge that was written.
void TakeIntoLists(const AppointmentLists& lists, const std::vector<int>& dropped,
                   std::vector<std::pair<int, std::string>>& toUpcoming,
                   const std::vector<std::string>& toPast) {
  const bool aligned = lists.futurasVisibles.Count() == lists.futuras.Count();
  lists.futuras.Splice(dropped, toUpcoming);
  if (aligned) {
    for (auto& [at, line] : toUpcoming) line = ShownLineOf(line);
    lists.futurasVisibles.Splice(dropped, toUpcoming);
  } else {
    RebuildShownList(lists.futuras, lists.futurasVisibles);
  }
  if (!toPast.empty()) {
    for (const std::string& line : toPast) lists.pasadas.Add(line);
    RebuildShownList(lists.pasadas, lists.pasadasVisibles);
  }
}

}  // namespace

void SaveMergedAppointments(const AppointmentLists& lists, KeptPart& unread,
                            AppointmentsBase& base) {
  const TStrings& upcoming = lists.futuras;
  Merge merge = MergeWithFile(upcoming, base);
  MergedWrite w = PlanWrite(upcoming, merge);
  const std::optional<std::string>& rest = merge.theirs.rest;

  TextFile file(kAppointmentsFile);
  file.Rewrite();
  file.WriteLns(w.runs);
  if (rest) file.Write(*rest);
  file.Close();

  const std::vector<int>& dropped = merge.changes.dropped;
  if (rest && !rest->empty()) {
    // What the file holds before the kept bytes: the window's lines that stay and the added ones.
    std::uint64_t before = upcoming.ByteCount() + w.addedBytes +
                           2 * static_cast<std::uint64_t>(upcoming.Count() - std::ssize(dropped));
    for (const int i : dropped) before -= upcoming.Get(i).size();
    unread.active = true;
    unread.offset = before;
    unread.bytes = std::move(merge.theirs.rest);
    unread.held = true;
  } else {
    unread.Clear();
  }
  try {
    TakeIntoLists(lists, dropped, w.toUpcoming, w.toPast);
  } catch (...) {
    // The file holds the merge and the lists do not: the next write merges again.
    base.stamp.reset();
    throw;
  }
  base.known = true;
  base.stamp = file.Stamp();
  base.lines.swap(w.written);
}
