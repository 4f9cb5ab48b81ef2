// SPDX-License-Identifier: MIT
#include "ui/TarvelImport.h"

#include <QApplication>
#include <QTimer>
#include <exception>
#include <memory>
#include <unordered_map>

#include "icalendar/DiaryCalendar.h"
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

// The answer to the command that asked: "0" and the counts line.
std::string Answered(const std::string& counts) {
  std::string answer = "0";
  return answer.append(counts);
}

}  // namespace

std::function<std::string()> ImportIntoWindow(std::string calendario, std::string nombre) {
  const std::string noCambia = "; el diario no ha cambiado.";
  auto leido = std::make_shared<CalendarImport>();
  try {
    *leido = LinesOfCalendar(calendario, std::chrono::sys_days(DateToYmd(Date())));
  } catch (const CalendarError& error) {
    return [respuesta = "1«" + nombre + "» " + error.what() + noCambia] { return respuesta; };
  }
  calendario = std::string();
  return [leido, noCambia]() -> std::string {
    if (frmTarvel == nullptr || !frmTarvel->Visible()) {
      // The window's first boxes ("Hay citas caducadas", a file that could not be read) are up
      // before it is shown.
      if (QApplication::activeModalWidget() != nullptr)
        return "1la ventana de Mi Tarvel espera a que pulse Aceptar en su aviso; púlselo y "
               "vuelva a importar. El diario no ha cambiado.";
      return "1la ventana de Mi Tarvel se está abriendo o cerrando; vuelva a importar en un "
             "momento. El diario no ha cambiado.";
    }
    // A command waiting in a dialog holds the lists as they were when it began.
    if (QApplication::activeModalWidget() != nullptr)
      return "1la ventana de Mi Tarvel tiene un cuadro de diálogo abierto; ciérrelo y vuelva a "
             "importar. El diario no ha cambiado.";

    const AppointmentLists listas = AppointmentListsOf(*frmTarvel);
    RecordedImport importacion(*leido, listas.futuras, listas.pasadas);
    const ImportChanges& cambios = importacion.Changes();
    if (cambios.adding.empty() && cambios.removing.empty()) {
      importacion.DiaryWritten();
      return Answered(CountsLine(importacion.Counts()));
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
    // At once, so no command finds a shown line that is not its hidden line's. No line of today
    // or later becomes past, so there is nothing to announce and no file to read back.
    RebuildShownAppointments();
    importacion.DiaryWritten();
    return Answered(CountsLine(importacion.Counts()));
  };
}
