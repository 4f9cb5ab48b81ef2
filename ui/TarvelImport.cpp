// SPDX-License-Identifier: MIT
#include "ui/TarvelImport.h"

#include <QApplication>
#include <QTimer>
#include <exception>
#include <unordered_map>

#include "icalendar/DiaryImport.h"
#include "platform/controls/Application.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"

namespace {

// Takes out one copy of each added line again (and the caller puts back what the import took
// out): the write failed, and what the window shows is what is saved.
void RemoveAdded(TStrings& futuras, const std::vector<std::string>& anadidas) {
  std::unordered_map<std::string_view, std::size_t> quedan;
  for (const std::string& linea : anadidas) ++quedan[linea];
  std::vector<int> quitar;
  for (int i = 0; i < futuras.Count(); ++i) {
    const auto copia = quedan.find(futuras.Get(i));
    if (copia != quedan.end() && copia->second > 0) {
      --copia->second;
      quitar.push_back(i);
    }
  }
  futuras.Splice(quitar, {});
}

}  // namespace

std::string ImportIntoWindow(const std::string& ruta) {
  const std::string noCambia = "; el diario no ha cambiado.";
  // A command waiting in a dialog holds the lists as they were when it began.
  if (frmTarvel == nullptr || QApplication::activeModalWidget() != nullptr)
    return "1la ventana de Mi Tarvel tiene un cuadro de diálogo abierto; ciérrelo y vuelva a "
           "importar. El diario no ha cambiado.";
  CalendarImport calendario;
  try {
    calendario = ReadCalendarFile(ruta, std::chrono::sys_days(DateToYmd(Date())));
  } catch (const CalendarError& error) {
    return "1«" + ruta + "» " + error.what() + noCambia;
  }

  const AppointmentLists listas = AppointmentListsOf(*frmTarvel);
  RecordedImport importacion(calendario, listas.futuras, listas.pasadas);
  const ImportChanges& cambios = importacion.Changes();
  if (cambios.adding.empty() && cambios.removing.empty()) {
    importacion.DiaryWritten();
    return "0" + CountsLine(importacion.Counts());
  }
  const TakenOut quitadas = ApplyChanges(cambios, listas.futuras, listas.pasadas);
  try {
    GuardarCitas();
  } catch (const Exception& error) {
    RemoveAdded(listas.futuras, cambios.adding);
    for (const std::string& linea : quitadas.upcoming) listas.futuras.Add(linea);
    for (const std::string& linea : quitadas.past) listas.pasadas.Add(linea);
    // Shown by the window once the other start has its answer.
    QTimer::singleShot(0, qApp, [fallo = std::current_exception()] {
      Application.Guard([&fallo] { std::rethrow_exception(fallo); });
    });
    return "1no se puede escribir Calendario.ddt: " + FromCp1252(error.Message()).toStdString() +
           noCambia;
  }
  // At once, so no command finds a shown line that is not its hidden line's. No line of today or
  // later becomes past, so there is nothing to announce and no file to read back.
  RebuildShownAppointments();
  importacion.DiaryWritten();
  return "0" + CountsLine(importacion.Counts());
}
