// SPDX-License-Identifier: MIT
#pragma once
// The appointment store: "Calendario.ddt" and the four lists of the main window, which the window
// hands over to these routines.
#include <functional>
#include <string>
#include <string_view>

#include "book/FileBase.h"
#include "book/KeptPart.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/TStrings.h"

inline constexpr const char* kAppointmentsFile = "Calendario.ddt";

// The four appointment lists: the hidden sorted lists of stored lines, upcoming and past, and the
// shown lists of their display lines, line for line.
struct AppointmentLists {
  TStrings& futuras;          // lstCalendarioOculto
  TStrings& pasadas;          // LstCalendarioViejoOculto
  TStrings& futurasVisibles;  // lstCalendario
  TStrings& pasadasVisibles;  // lstCalendarioViejo
};

// Reads the file into the hidden lists (upcoming and past against today) and rebuilds both shown
// lists, also when the load stops at an error. Returns whether past appointments were set apart,
// which the window announces with "Hay citas caducadas". Remembers what it read in base.
bool CargarCitas(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase& base);
// Writes the upcoming appointments (and any part of the file that a load never read). When
// another program changed the file since base, writes the three-way merge of base, the upcoming
// list and the file instead (book/AppointmentMerge.h): lines added there are added (those dated
// before today go to the past lists and are written this once, so the next load shows them),
// and the lists then hold the merged result. Remembers what it wrote in base. Returns whether it
// merged.
bool GuardarCitas(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase& base);

// What CargarCitas gives right after a GuardarCitas that did not merge, the upcoming list
// holding one new line at indiceNuevo that the shown list has not got yet. When the file then
// holds just that list and no line of it has become past, the reload is the list itself: only the
// new line's display line is added and the past lists emptied, without reading the file, and the
// base stays what the write left. Otherwise it is CargarCitas.
bool ReloadAfterAddition(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase& base,
                         int indiceNuevo);

// CargarCitas for the reading ahead (book/DiaryReadAhead, run beside the window's making by the
// engine's WorkBeside), which may start before the locale settings and the collator's locale
// are set: esperarAjustes waits until they are, and is called before the first thing that needs
// them (a key of an unusual form, the sort, the display dates). esperarColacion, when given,
// waits until the collator is made, and the sort waits for it alone.
bool CargarCitas(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase& base,
                 const std::function<void()>& esperarAjustes,
                 const std::function<void()>& esperarColacion = {});

// The same for a caller that owns the file alone and keeps no base: no check, no merge.
bool CargarCitas(const AppointmentLists& listas, KeptPart& noLeido);
void GuardarCitas(const TStrings& futuras, KeptPart& noLeido);
// The index of the first upcoming appointment of the day, or -1 when the day has none.
int SeleccionarCitaDelDia(const TStrings& futuras, TDateTime dia);

// Builds both shown lists again from the hidden ones (display dates in the current settings).
void RebuildShownLists(const AppointmentLists& listas);

// A stored line: the stored key, ";", the description.
std::string StoredLine(const std::string& clave, const std::string& descripcion);
// The description as shown and carried to a new date: characters 12 to 266 of a stored line,
// at most its first 255 characters, nothing for a line of 11 characters or fewer.
std::string_view DescriptionOfLine(std::string_view lineaGuardada);
