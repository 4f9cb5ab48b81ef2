// SPDX-License-Identifier: MIT
// The shown lists: a display date and a blank before the description of each stored line.
#include "book/AppointmentOrder.h"
#include "book/AppointmentStoreJobs.h"
#include "book/DateTexts.h"

namespace {

// Appends the display line of a stored line: its display date, a blank, the shown description.
void AppendShownLine(std::string_view guardada, std::string& salida) {
  AppendDisplayDate(guardada, salida);
  salida += ' ';
  salida += DescriptionOfLine(guardada);
}

}  // namespace

std::string ShownLineOf(std::string_view guardada) {
  std::string linea;
  AppendShownLine(guardada, linea);
  return linea;
}

// Line i of the shown list is the display line of line i of the hidden one. The shown list keeps
// only the display dates: the descriptions are read where the hidden list keeps them.
void RebuildShownList(const TStrings& oculta, TStrings& visible) {
  visible.FillSharing(oculta, kKeyLength + 1, kLongestShownDescription,
                      [&oculta](std::size_t i, std::string& salida) {
                        AppendDisplayDate(oculta.Get(static_cast<int>(i)), salida);
                        salida += ' ';
                      });
}

void RebuildShownLists(const AppointmentLists& listas) {
  RebuildShownList(listas.futuras, listas.futurasVisibles);
  RebuildShownList(listas.pasadas, listas.pasadasVisibles);
}

std::string StoredLine(const std::string& clave, const std::string& descripcion) {
  return clave + ";" + descripcion;
}

std::string_view DescriptionOfLine(std::string_view lineaGuardada) {
  if (lineaGuardada.size() <= kKeyLength + 1) return {};
  return lineaGuardada.substr(kKeyLength + 1, kLongestShownDescription);
}
