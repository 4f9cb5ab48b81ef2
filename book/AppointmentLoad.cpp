// SPDX-License-Identifier: MIT
// The load of "Calendario.ddt" into the hidden lists, upcoming and past against today, and the
// shown lists built after, also when the load stops at an error.
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>

#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/AppointmentStoreJobs.h"
#include "book/DateTexts.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

bool LoadAppointments(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase* base,
                      const std::function<void()>& esperarAjustes,
                      const std::function<void()>& esperarColacion) {
  bool ajustesListos = !esperarAjustes;
  const auto ajustes = [&] {
    if (!ajustesListos) esperarAjustes();
    ajustesListos = true;
  };
  if (!FileExists(kAppointmentsFile)) {
    if (base) *base = AppointmentsBase{{.known = true, .stamp = std::nullopt}, {}};
    return false;
  }

  TextFile archivo(kAppointmentsFile);
  try {
    archivo.Reset();
  } catch (const EInOutError&) {
    noLeido.OpenFailed();
    ajustes();
    // The hidden lists are as they were; the shown ones follow them, as after every load.
    RebuildShownLists(listas);
    throw;
  }

  TStrings& futuras = listas.futuras;
  TStrings& pasadas = listas.pasadas;
  futuras.Clear();
  pasadas.Clear();
  // Most lines are upcoming: their store is made once at the file's size instead of growing, and
  // their index for as many lines as the file could hold (a stored line and its line end take at
  // least twelve bytes; what is never used is never touched).
  std::error_code sinTamano;
  const auto tamano = std::filesystem::file_size(kAppointmentsFile, sinTamano);
  if (!sinTamano) {
    futuras.Reserve(static_cast<int>(std::min<std::uintmax_t>(tamano / 12, INT_MAX)),
                    static_cast<std::size_t>(tamano));
  }
  futuras.BeginUpdate();
  pasadas.BeginUpdate();
  // The sort at the end needs the collator, whose making takes as long as reading many lines;
  // when the settings are not known yet, it is made once they are.
  std::optional<CollationAhead> colacion;
  if (ajustesListos) colacion.emplace();
  const auto ordenar = [&] {
    colacion.reset();
    if (esperarColacion && !ajustesListos) {
      esperarColacion();
    } else {
      ajustes();
    }
    futuras.EndUpdate();
    pasadas.EndUpdate();
    ajustes();
    RebuildShownLists(listas);
  };
  bool hayPasadas = false;
  const std::chrono::year_month_day hoy = DateToYmd(Date());
  // What was read, for telling later whether another program changed the file.
  LineHashes leidas;
  // Room for a hash of every line the file could hold, touched only as lines come: grown by
  // doubling, the blocks it left behind would stay in the heap beside the lists.
  if (base && !sinTamano) {
    try {
      CurrentEngine().ReserveLarge(leidas, static_cast<std::size_t>(tamano / 12));
    } catch (const std::exception&) {
      // No such room: the hashes grow as they go, or fail themselves.
    }
  }
  const auto recordar = [&, stamp = archivo.Stamp()] {
    if (!base) return;
    base->known = true;
    base->stamp = stamp;
    base->lines.swap(leidas);
  };

  std::string linea;
  bool hastaCtrlZ = false;
  try {
    for (;;) {
      const std::uint64_t inicio = archivo.NextLineOffset();
      // Whatever stops the load at this line (a read, also the one the end test makes, a bad
      // date, a list that is full) keeps this line and all after it for the next write.
      try {
        if (archivo.Eof()) {
          // What follows a byte 26 at a line start is no appointment, but it is kept.
          hastaCtrlZ = archivo.EndsAtCtrlZ();
          if (hastaCtrlZ) noLeido.KeepFrom(kAppointmentsFile, inicio);
          break;
        }
        archivo.ReadLn(linea);
        // A key of another form is read with the locale settings.
        const std::optional<std::chrono::year_month_day> rapida = DateOfUsualKey(linea);
        if (!rapida) ajustes();
        if ((rapida ? *rapida : DayOfStoredLine(linea)) < hoy) {
          pasadas.Add(linea);
          hayPasadas = true;
        } else {
          futuras.Add(linea);
        }
        if (base) leidas.push_back(LineHash(linea));
      } catch (...) {
        noLeido.KeepFrom(kAppointmentsFile, inicio);
        throw;
      }
    }
    archivo.Close();
    noLeido.Loaded(hastaCtrlZ);
  } catch (...) {
    // What was read stays in the hidden lists, and the shown lists follow them.
    recordar();
    ordenar();
    throw;
  }
  recordar();
  ordenar();
  return hayPasadas;
}
