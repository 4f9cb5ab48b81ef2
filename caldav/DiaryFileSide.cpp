// SPDX-License-Identifier: MIT
#include "caldav/DiaryFileSide.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "book/AppointmentStore.h"
#include "caldav/SyncError.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"

namespace {

// Gives the sync the diary file as a list of lines and applies its changes by position in that
// list. Lines loads the file into all_, and Change edits that same list and saves it, so Lines has
// to run first and the positions are those it returned. kept_ and base_ go along from the load to
// the save. Both methods wait while another program holds the file, and turn an Exception into a
// SyncError with its text converted to UTF-8.
std::string Utf8(const std::exception& error) {
  return FromCp1252(error.what()).toStdString();
}

// Another command (an import) holds the file for as long as its write takes: the sync waits for
// it a while, as an import waits for another import, instead of failing at once.
template <typename Step>
void OnceTheFileIsFree(const Step& step) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    try {
      step();
      return;
    } catch (const EInOutError& error) {
      // Just a sharing violation is worth waiting for; any other error goes up at once. The time
      // limit is looked at after a failed try, so the step runs at least once.
      if (error.ErrorCode != SharingViolation().ErrorCode ||
          std::chrono::steady_clock::now() >= giveUp)
        throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

std::vector<std::string> DiaryFileSide::Lines() {
  TStrings upcoming{kAppointmentOrder}, past{kAppointmentOrder}, shownUpcoming, shownPast;
  try {
    OnceTheFileIsFree([&] {
      // The step may run again after a failed try, so the lists are emptied each time, or lines
      // already loaded would come twice.
      upcoming.Clear();
      past.Clear();
      shownUpcoming.Clear();
      shownPast.Clear();
      CargarCitas({upcoming, past, shownUpcoming, shownPast}, kept_, base_);
    });
  } catch (const Exception& error) {
    throw SyncError(std::string("no se puede leer ") + kAppointmentsFile + " (" + Utf8(error) +
                    ")");
  }
  all_.Clear();
  all_.BeginUpdate();
  for (int i = 0; i < past.Count(); ++i) all_.Add(past.Get(i));
  for (int i = 0; i < upcoming.Count(); ++i) all_.Add(upcoming.Get(i));
  all_.EndUpdate();
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(all_.Count()));
  // Read back from all_, not from the two lists, so that position i here is the one Change
  // deletes.
  for (int i = 0; i < all_.Count(); ++i) lines.emplace_back(all_.Get(i));
  return lines;
}

void DiaryFileSide::Change(const std::vector<std::size_t>& removed,
                           const std::vector<std::string>& added) {
  std::vector<std::size_t> order = removed;
  // Highest position first, because a deletion moves the lines after it: with 2 and 5, deleting 2
  // first would turn 5 into 4. The positions must be distinct.
  std::sort(order.rbegin(), order.rend());
  try {
    for (const std::size_t i : order) all_.Delete(static_cast<int>(i));
    // Added after the deletions, since a new line could shift the positions still to be deleted.
    for (const std::string& line : added) all_.Add(line);
    // all_ holds the past appointments too, so the list for them goes empty.
    TStrings noPast{kAppointmentOrder}, shownUpcoming, shownPast;
    OnceTheFileIsFree([&] {
      GuardarCitas({all_, noPast, shownUpcoming, shownPast}, kept_, base_);
    });
  } catch (const Exception& error) {
    throw SyncError(std::string("no se puede escribir ") + kAppointmentsFile + " (" + Utf8(error) +
                    ")");
  }
}
