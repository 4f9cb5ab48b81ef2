#pragma once
// The appointment store: "Calendario.ddt" and the four lists of the main window.
#include <string>
#include <string_view>

inline constexpr const char* kArchivoCitas = "Calendario.ddt";

// Reads the file into the hidden lists (upcoming and past against today), rebuilds both shown
// lists and announces past appointments with "Hay citas caducadas".
void CargarCitas();
// Writes the upcoming appointments (and any part of the file that a load never read).
void GuardarCitas();
// Selects in lstCalendario the first upcoming appointment of the calendar's day, if there is one.
void SeleccionarCitaDelDia();

// Builds both shown lists again from the hidden ones (display dates in the current settings),
// keeping the selected lines.
void ReconstruirCitasVisibles();

// A stored line: the stored key, ";", the description.
std::string LineaGuardada(const std::string& clave, const std::string& descripcion);
// The description as shown and carried to a new date: characters 12 to 266 of a stored line,
// at most its first 255 characters, nothing for a line of 11 characters or fewer.
std::string_view DescripcionDeLinea(std::string_view lineaGuardada);
