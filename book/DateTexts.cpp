#include "book/DateTexts.h"

#include <cmath>

#include "book/AppointmentOrder.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/FormatSettings.h"

namespace {

// The locale's settings read day-month-year with the given separator: the order in which the
// program writes every date, whatever the locale's own order is.
TFormatSettings DayMonthYear(char separator) {
  TFormatSettings settings = FormatSettings;
  settings.ShortDateFormat = "dd/mm/yyyy";
  settings.DateSeparator = separator;
  return settings;
}

// A substring that starts beyond the end is empty; one that runs past the end stops there.
std::string Part(const std::string& text, std::size_t start, std::size_t length) {
  return start < text.size() ? text.substr(start, length) : std::string();
}

}  // namespace

std::string ClaveDeFecha(TDateTime fecha) {
  return FormatDateTime("yyyy-mm-dd", fecha);
}

std::string FechaVisible(TDateTime fecha) {
  return FormatDateTime("dd/mm/yyyy", fecha);
}

std::string FechaDeTitulo(TDateTime fecha) {
  return FormatDateTime("d mmmm yyyy", fecha);
}

std::string ClaveReordenada(const std::string& lineaGuardada) {
  const std::string clave = Part(lineaGuardada, 0, kLongitudClave);
  return Part(clave, 8, 2) + "/" + Part(clave, 5, 2) + "/" + Part(clave, 0, 4);
}

FechaDeLinea FechaDeLineaGuardada(const std::string& lineaGuardada) {
  // The reordered key always has "/", so it is read with "/" under every locale.
  const TDateTime primera = StrToDate(ClaveReordenada(lineaGuardada), DayMonthYear('/'));
  FechaDeLinea resultado{0, FechaVisible(primera)};
  resultado.fecha = LeerFecha(resultado.visible);
  return resultado;
}

TDateTime LeerFecha(const std::string& texto) {
  return StrToDate(texto, DayMonthYear(FormatSettings.DateSeparator));
}

bool EsPasada(TDateTime fecha) {
  return Date() > std::trunc(fecha);
}
