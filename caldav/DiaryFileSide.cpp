// SPDX-License-Identifier: MIT
#include "caldav/DiaryFileSide.h"

#include <algorithm>

#include "book/AppointmentStore.h"
#include "caldav/SyncError.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"

namespace {

std::string Utf8(const std::exception& error) {
  return FromCp1252(error.what()).toStdString();
}

}  // namespace

std::vector<std::string> DiaryFileSide::Lines() {
  TStrings upcoming{kAppointmentOrder}, past{kAppointmentOrder}, shownUpcoming, shownPast;
  try {
    CargarCitas({upcoming, past, shownUpcoming, shownPast}, kept_, base_);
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
  for (int i = 0; i < all_.Count(); ++i) lines.emplace_back(all_.Get(i));
  return lines;
}

void DiaryFileSide::Change(const std::vector<std::size_t>& removed,
                           const std::vector<std::string>& added) {
  std::vector<std::size_t> order = removed;
  std::sort(order.rbegin(), order.rend());
  try {
    for (const std::size_t i : order) all_.Delete(static_cast<int>(i));
    for (const std::string& line : added) all_.Add(line);
    TStrings noPast{kAppointmentOrder}, shownUpcoming, shownPast;
    GuardarCitas({all_, noPast, shownUpcoming, shownPast}, kept_, base_);
  } catch (const Exception& error) {
    throw SyncError(std::string("no se puede escribir ") + kAppointmentsFile + " (" + Utf8(error) +
                    ")");
  }
}
