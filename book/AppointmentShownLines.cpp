// SPDX-License-Identifier: MIT
// The shown lists: a display date and a blank before the description of each stored line.
#include "book/AppointmentOrder.h"
#include "book/AppointmentStoreJobs.h"
#include "book/DateTexts.h"

namespace {

// Appends the display line of a stored line: its display date, a blank, the shown description.
void AppendShownLine(std::string_view stored, std::string& out) {
  AppendDisplayDate(stored, out);
  out += ' ';
  out += DescriptionOfLine(stored);
}

}  // namespace

std::string ShownLineOf(std::string_view stored) {
  std::string line;
  AppendShownLine(stored, line);
  return line;
}

// Line i of the shown list is the display line of line i of the hidden one. The shown list keeps
// only the display dates: the descriptions are read where the hidden list keeps them.
void RebuildShownList(const TStrings& hidden, TStrings& shown) {
  shown.FillSharing(hidden, kKeyLength + 1, kLongestShownDescription,
                    [&hidden](std::size_t i, std::string& out) {
                      AppendDisplayDate(hidden.Get(static_cast<int>(i)), out);
                      out += ' ';
                    });
}

void RebuildShownLists(const AppointmentLists& lists) {
  RebuildShownList(lists.futuras, lists.futurasVisibles);
  RebuildShownList(lists.pasadas, lists.pasadasVisibles);
}

std::string StoredLine(const std::string& clave, const std::string& descripcion) {
  return clave + ";" + descripcion;
}

std::string_view DescriptionOfLine(std::string_view lineaGuardada) {
  if (lineaGuardada.size() <= kKeyLength + 1) return {};
  return lineaGuardada.substr(kKeyLength + 1, kLongestShownDescription);
}
