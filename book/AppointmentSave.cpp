// SPDX-License-Identifier: MIT
// The plain save: the upcoming list, then any part of the file a load never read, and the record
// of what was written.
#include "book/AppointmentMerge.h"
#include "book/AppointmentStoreJobs.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

void SaveAppointments(const TStrings& upcoming, KeptPart& unread, AppointmentsBase* base) {
  const std::string* rest = unread.active ? &unread.BytesForWrite(kAppointmentsFile) : nullptr;

  // As a large block: after a large sort gave its memory back, a million hashes in fresh memory
  // cost thousands of faults, a fifth of the exit's write.
  LineHashes written;
  if (base) CurrentEngine().ReserveLarge(written, static_cast<std::size_t>(upcoming.Count()));
  TextFile file(kAppointmentsFile);
  file.Rewrite();
  // The lines of a large list are written in parts (the engine's), and each part works out the
  // hashes of the lines it has just written, into room that it is the first to touch.
  if (base) written.resize(static_cast<std::size_t>(upcoming.Count()));
  std::function<void(int, int)> remember;
  if (base) {
    remember = [&](int first, int last) {
      for (int i = first; i < last; ++i)
        written[static_cast<std::size_t>(i)] = LineHash(upcoming.Get(i));
    };
  }
  file.WriteLns(upcoming, remember);
  if (rest) file.Write(*rest);
  file.Close();
  unread.held = true;
  if (base) {
    base->known = true;
    base->stamp = file.Stamp();
    base->lines.swap(written);
  }
}
