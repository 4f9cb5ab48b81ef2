#pragma once
// The program's three date texts and every conversion between them and date values. The program
// always reads day-month-year: stored keys with "/", display and typed dates with the locale's
// separator, so every date it shows reads back as itself under any locale.
#include <string>

#include "platform/runtime/DateTime.h"

// "yyyy-mm-dd", the same in every locale.
std::string ClaveDeFecha(TDateTime fecha);
// "dd/mm/yyyy" with the locale's separator.
std::string FechaVisible(TDateTime fecha);
// "d mmmm yyyy" with the locale's long month name.
std::string FechaDeTitulo(TDateTime fecha);

// Characters 9-10, "/", 6-7, "/", 1-4 of the first ten characters of a stored line.
std::string ClaveReordenada(const std::string& lineaGuardada);

struct FechaDeLinea {
  TDateTime fecha;
  std::string visible;  // the display date
};
// The date of a stored line and its display date. Throws EConvertError naming the reordered key.
FechaDeLinea FechaDeLineaGuardada(const std::string& lineaGuardada);

// A display date or a typed date, day-month-year with the locale's separator. Throws
// EConvertError naming the text.
TDateTime LeerFecha(const std::string& texto);

// An appointment is past when today is later than its date; today is read afresh.
bool EsPasada(TDateTime fecha);
