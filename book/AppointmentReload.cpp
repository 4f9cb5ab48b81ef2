// SPDX-License-Identifier: MIT
// The reload that follows an addition's write, made without reading the file back where the
// file holds just the upcoming list.
#include <chrono>

#include "book/AppointmentOrder.h"
#include "book/AppointmentStoreJobs.h"
#include "book/DateTexts.h"
#include "platform/runtime/engine/Engine.h"

namespace {

int DigitValue(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The digits of the usual key "yyyy-mm-dd" as the number yyyymmdd, which orders like the date,
// or -1 when the line does not begin with them.
int KeyAsNumber(std::string_view linea) {
  if (linea.size() < kKeyLength) return -1;
  constexpr int posiciones[8] = {0, 1, 2, 3, 5, 6, 8, 9};
  int numero = 0;
  for (const int p : posiciones) {
    const int d = DigitValue(linea[p]);
    if (d < 0) return -1;
    numero = numero * 10 + d;
  }
  return numero;
}

// Whether a line of a list that a load or an addition filled (every line a valid date) is dated
// before today, as a load would find it.
bool HoldsAPastLine(const TStrings& lineas) {
  const std::chrono::year_month_day hoy = DateToYmd(Date());
  const int numeroDeHoy = DayNumber(hoy);
  // A million lines are looked at in stretches side by side (the engine's).
  return CurrentEngine().AnyLine(lineas.Lines(), [&](std::string_view linea) {
    const int numero = KeyAsNumber(linea);
    return numero >= 0 ? numero < numeroDeHoy : DayOfStoredLine(linea) < hoy;
  });
}

}  // namespace

bool ReloadAfterAddition(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase& base,
                         int indiceNuevo) {
  TStrings& futuras = listas.futuras;
  TStrings& visibles = listas.futurasVisibles;
  // The file holds the lines of the upcoming list and nothing else, and the shown list holds the
  // display line of every other line: reading the file back would give the list again, split
  // against today, and the base the write left (the file's stamp and its lines).
  const bool soloLaLista = !noLeido.active && indiceNuevo >= 0 && indiceNuevo < futuras.Count() &&
                           visibles.Count() == futuras.Count() - 1;
  if (!soloLaLista || HoldsAPastLine(futuras)) return CargarCitas(listas, noLeido, base);
  visibles.Insert(indiceNuevo, ShownLineOf(futuras.Get(indiceNuevo)));
  // The past lines were not written: the reload leaves none.
  listas.pasadas.Clear();
  listas.pasadasVisibles.Clear();
  noLeido.Clear();
  return false;
}
