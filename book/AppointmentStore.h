#pragma once
// The appointment store: "Calendario.ddt" and the four lists of the main window, which the window
// hands over to these routines.
#include <string>
#include <string_view>

#include "book/KeptPart.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/TStrings.h"

inline constexpr const char* kArchivoCitas = "Calendario.ddt";

// The four appointment lists: the hidden sorted lists of stored lines, upcoming and past, and the
// shown lists of their display lines, line for line.
struct ListasDeCitas {
  TStrings& futuras;          // lstCalendarioOculto
  TStrings& pasadas;          // LstCalendarioViejoOculto
  TStrings& futurasVisibles;  // lstCalendario
  TStrings& pasadasVisibles;  // lstCalendarioViejo
};

// Reads the file into the hidden lists (upcoming and past against today) and rebuilds both shown
// lists, also when the load stops at an error. Returns whether past appointments were set apart,
// which the window announces with "Hay citas caducadas".
bool CargarCitas(const ListasDeCitas& listas, KeptPart& noLeido);
// What CargarCitas gives right after GuardarCitas wrote the upcoming list, which holds one new
// line at indiceNuevo that the shown list has not got yet. When the file then holds just that list
// and no line of it has become past, the reload is the list itself: only the new line's display
// line is added and the past lists emptied, without reading the file. Otherwise it is CargarCitas.
bool CargarCitasTrasAnadir(const ListasDeCitas& listas, KeptPart& noLeido, int indiceNuevo);
// Writes the upcoming appointments (and any part of the file that a load never read).
void GuardarCitas(const TStrings& futuras, KeptPart& noLeido);
// The index of the first upcoming appointment of the day, or -1 when the day has none.
int SeleccionarCitaDelDia(const TStrings& futuras, TDateTime dia);

// Builds both shown lists again from the hidden ones (display dates in the current settings).
void ReconstruirListasVisibles(const ListasDeCitas& listas);

// A stored line: the stored key, ";", the description.
std::string LineaGuardada(const std::string& clave, const std::string& descripcion);
// The description as shown and carried to a new date: characters 12 to 266 of a stored line,
// at most its first 255 characters, nothing for a line of 11 characters or fewer.
std::string_view DescripcionDeLinea(std::string_view lineaGuardada);
