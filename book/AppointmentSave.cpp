// SPDX-License-Identifier: MIT
// The plain save: the upcoming list, then any part of the file a load never read, and the record
// of what was written.
#include "book/AppointmentMerge.h"
#include "book/AppointmentStoreJobs.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

void SaveAppointments(const TStrings& futuras, KeptPart& noLeido, AppointmentsBase* base) {
  const std::string* resto = noLeido.active ? &noLeido.BytesForWrite(kAppointmentsFile) : nullptr;

  // As a large block: after a large sort gave its memory back, a million hashes in fresh memory
  // cost thousands of faults, a fifth of the exit's write.
  LineHashes escritas;
  if (base) CurrentEngine().ReserveLarge(escritas, static_cast<std::size_t>(futuras.Count()));
  TextFile archivo(kAppointmentsFile);
  archivo.Rewrite();
  // The lines of a large list are written in parts (the engine's), and each part works out the
  // hashes of the lines it has just written, into room that it is the first to touch.
  if (base) escritas.resize(static_cast<std::size_t>(futuras.Count()));
  std::function<void(int, int)> recordar;
  if (base) {
    recordar = [&](int desde, int hasta) {
      for (int i = desde; i < hasta; ++i)
        escritas[static_cast<std::size_t>(i)] = LineHash(futuras.Get(i));
    };
  }
  archivo.WriteLns(futuras, recordar);
  if (resto) archivo.Write(*resto);
  archivo.Close();
  noLeido.held = true;
  if (base) {
    base->known = true;
    base->stamp = archivo.Stamp();
    base->lines.swap(escritas);
  }
}
