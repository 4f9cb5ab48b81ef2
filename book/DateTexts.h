// SPDX-License-Identifier: MIT
#pragma once
// The program's three date texts and every conversion between them and date values. The program
// always reads day-month-year: stored keys with "/", display and typed dates with the locale's
// separator, so every date it shows reads back as itself under any locale.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/DateTime.h"

// "yyyy-mm-dd", the same in every locale.
std::string KeyOfDate(TDateTime fecha);
// "dd/mm/yyyy" with the locale's separator.
std::string DisplayDate(TDateTime fecha);
// "d mmmm yyyy" with the locale's long month name.
std::string TitleDate(TDateTime fecha);

// Characters 9-10, "/", 6-7, "/", 1-4 of the first ten characters of a stored line.
std::string ReorderedKey(const std::string& lineaGuardada);

struct LineDate {
  TDateTime fecha;
  std::string visible;  // the display date
};
// The date of a stored line and its display date, read through the reordered key. Throws
// EConvertError naming the reordered key.
LineDate DateOfStoredLine(const std::string& lineaGuardada);

// The quick reading of the usual key "yyyy-mm-dd", straight from its eight digits, for loads of
// many lines: the same date as DateOfStoredLine gives, or nullopt for any other key (blanks,
// other characters, a short line, an invalid date), which only the full reading words.
std::optional<std::chrono::year_month_day> DateOfUsualKey(std::string_view lineaGuardada);
// The day and the display date of a stored line: the quick reading where it applies, else the
// full one (whose EConvertError they throw). Both read only the key, the line's first ten bytes,
// so lines with the same key have the same date. The display date goes into a text whose storage
// is reused.
std::chrono::year_month_day DayOfStoredLine(std::string_view lineaGuardada);
void DisplayDateOfStoredLine(std::string_view lineaGuardada, std::string& visible);
// The same, appended to salida.
void AppendDisplayDate(std::string_view lineaGuardada, std::string& salida);

// A display date or a typed date, day-month-year with the locale's separator. Throws
// EConvertError naming the text.
TDateTime ReadDate(const std::string& texto);

// An appointment is past when today is later than its date; today is read afresh.
bool IsPast(TDateTime fecha);
