// SPDX-License-Identifier: MIT
// The entry points of the appointment store; each job is a file of its own
// (AppointmentStoreJobs.h).
#include "book/AppointmentStore.h"

#include "book/AppointmentOrder.h"
#include "book/AppointmentStoreJobs.h"
#include "book/DateTexts.h"

bool CargarCitas(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase& base) {
  return LoadAppointments(listas, noLeido, &base);
}

bool CargarCitas(const AppointmentLists& listas, KeptPart& noLeido) {
  return LoadAppointments(listas, noLeido, nullptr);
}

bool CargarCitas(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase& base,
                 const std::function<void()>& esperarAjustes,
                 const std::function<void()>& esperarColacion) {
  return LoadAppointments(listas, noLeido, &base, esperarAjustes, esperarColacion);
}

void GuardarCitas(const TStrings& futuras, KeptPart& noLeido) {
  SaveAppointments(futuras, noLeido, nullptr);
}

bool GuardarCitas(const AppointmentLists& listas, KeptPart& noLeido, AppointmentsBase& base) {
  if (base.ChangedOutside(kAppointmentsFile)) {
    SaveMergedAppointments(listas, noLeido, base);
    return true;
  }
  SaveAppointments(listas.futuras, noLeido, &base);
  return false;
}

int SeleccionarCitaDelDia(const TStrings& futuras, TDateTime dia) {
  const std::string clave = KeyOfDate(dia);
  // The hidden list is sorted by the lines' first ten bytes, so the first line of the day is where
  // a search by them lands; a list of a million lines answers a change of day at once.
  int desde = 0;
  int hasta = futuras.Count();
  while (desde < hasta) {
    const int medio = desde + (hasta - desde) / 2;
    if (futuras.Get(medio).substr(0, kKeyLength) < clave)
      desde = medio + 1;
    else
      hasta = medio;
  }
  if (desde < futuras.Count() && futuras.Get(desde).substr(0, kKeyLength) == clave) return desde;
  return -1;
}
