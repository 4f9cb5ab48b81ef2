// SPDX-License-Identifier: MIT
#include "book/DiaryFiles.h"

#include "book/AppointmentStore.h"
#include "book/NotesFile.h"
#include "book/PositionFile.h"
#include "platform/runtime/InPlaceCopy.h"
#include "platform/runtime/TextFile.h"

// Ties the names in kDiaryFiles to the constants of the three file modules at compile time, and
// repairs the files one by one, collecting what each repair throws.
static_assert(std::string_view(kDiaryFiles[0]) == kAppointmentsFile);
static_assert(std::string_view(kDiaryFiles[1]) == kNotesFile);
static_assert(std::string_view(kDiaryFiles[2]) == kPositionFile);

void RepairFile(const char* nombre) {
  RemoveLeftoverTemporaries(nombre);
  RestoreInterruptedWrite(nombre);
}

std::vector<std::exception_ptr> RepairDiaryFiles() {
  std::vector<std::exception_ptr> errores;
  for (const char* archivo : kDiaryFiles) {
    try {
      RepairFile(archivo);
    } catch (...) {
      // The index here is not the file's: if only the third repair throws, its error is at index
      // 0.
      errores.push_back(std::current_exception());
    }
  }
  return errores;
}
