// SPDX-License-Identifier: MIT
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

int DigitValue(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The last decimal digit of a number.
char Digit(unsigned valor) {
  return static_cast<char>('0' + valor % 10);
}

}  // namespace

std::string KeyOfDate(TDateTime fecha) {
  return FormatDateTime("yyyy-mm-dd", fecha);
}

std::string DisplayDate(TDateTime fecha) {
  return FormatDateTime("dd/mm/yyyy", fecha);
}

std::string TitleDate(TDateTime fecha) {
  return FormatDateTime("d mmmm yyyy", fecha);
}

std::string ReorderedKey(const std::string& lineaGuardada) {
  const std::string clave = Part(lineaGuardada, 0, kKeyLength);
  return Part(clave, 8, 2) + "/" + Part(clave, 5, 2) + "/" + Part(clave, 0, 4);
}

LineDate DateOfStoredLine(const std::string& lineaGuardada) {
  // The reordered key always has "/", so it is read with "/" under every locale.
  const TDateTime primera = StrToDate(ReorderedKey(lineaGuardada), DayMonthYear('/'));
  LineDate resultado{0, DisplayDate(primera)};
  resultado.fecha = ReadDate(resultado.visible);
  return resultado;
}

// Reading the reordered key of "yyyy-mm-dd" with "/" takes exactly these digits as day, month and
// year, whatever stands at the places of the dashes: so the digits alone give the same date.
std::optional<std::chrono::year_month_day> DateOfUsualKey(std::string_view linea) {
  if (linea.size() < kKeyLength) return std::nullopt;
  int d[8];
  constexpr int posiciones[8] = {0, 1, 2, 3, 5, 6, 8, 9};
  for (int i = 0; i < 8; ++i) {
    d[i] = DigitValue(linea[posiciones[i]]);
    if (d[i] < 0) return std::nullopt;
  }
  const int anio = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
  const int mes = d[4] * 10 + d[5];
  const int dia = d[6] * 10 + d[7];
  if (!IsValidDate(anio, mes, dia)) return std::nullopt;
  return std::chrono::year_month_day{std::chrono::year{anio}, std::chrono::month(mes),
                                     std::chrono::day(dia)};
}

std::chrono::year_month_day DayOfStoredLine(std::string_view linea) {
  if (auto rapida = DateOfUsualKey(linea)) return *rapida;
  return DateToYmd(DateOfStoredLine(std::string(linea)).fecha);
}

// As FormatDateTime("dd/mm/yyyy") writes the display date.
void DisplayDateOfStoredLine(std::string_view linea, std::string& salida) {
  salida.clear();
  AppendDisplayDate(linea, salida);
}

void AppendDisplayDate(std::string_view linea, std::string& salida) {
  const auto fecha = DateOfUsualKey(linea);
  if (!fecha) {
    salida += DateOfStoredLine(std::string(linea)).visible;
    return;
  }
  // Made whole and appended at once: a load makes one for every line.
  const char separador = FormatSettings.DateSeparator;
  const auto dia = static_cast<unsigned>(fecha->day());
  const auto mes = static_cast<unsigned>(fecha->month());
  const auto anio = static_cast<unsigned>(static_cast<int>(fecha->year()));
  const char texto[] = {Digit(dia / 10),  Digit(dia), separador,          Digit(mes / 10),
                        Digit(mes),       separador,  Digit(anio / 1000), Digit(anio / 100),
                        Digit(anio / 10), Digit(anio)};
  salida.append(texto, sizeof texto);
}

TDateTime ReadDate(const std::string& texto) {
  return StrToDate(texto, DayMonthYear(FormatSettings.DateSeparator));
}

bool IsPast(TDateTime fecha) {
  return Date() > std::trunc(fecha);
}
