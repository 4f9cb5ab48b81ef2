// SPDX-License-Identifier: MIT
#include "CalendarCommands.h"

#include <chrono>
#include <cstdio>

#include "book/AppointmentStore.h"
#include "book/DateTexts.h"
#include "book/DiaryFiles.h"
#include "icalendar/DiaryExport.h"
#include "icalendar/DiaryImport.h"
#include "platform/controls/Application.h"
#include "platform/controls/PlatformSession.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/DiaryFolder.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/TextFile.h"
#include "util/Utilidades.h"

namespace {

std::string Quoted(const std::string& file) {
  return "«" + file + "»";
}

// The program's own messages are code page 1252; the terminal's are UTF-8.
std::string Utf8Of(const Exception& error) {
  return FromCp1252(error.Message()).toStdString();
}

// What an import did, or why it did nothing: the text for the user and the exit code.
struct ImportResult {
  int exitCode = 0;
  std::string message;  // UTF-8, one line (a load error may add one before it)
};

// A window writing a large diary may take a while; one that has stopped does not hold the import
// up.
constexpr auto kWindowAnswerWait = std::chrono::seconds(20);

// The answer of a window that took a request: its exit code, then its message.
ImportResult FromWindowAnswer(const std::string& answer) {
  if (answer.empty() || (answer[0] != '0' && answer[0] != '1'))
    return {1, "la ventana de Mi Tarvel no ha entendido la petición. El diario no ha cambiado."};
  return {answer[0] - '0', answer.substr(1)};
}

ImportResult Import(const std::string& file) {
  CalendarImport calendar;
  try {
    calendar = ReadCalendarFile(file, std::chrono::sys_days(DateToYmd(Date())));
  } catch (const CalendarError& error) {
    return {1, Quoted(file) + " " + error.what() + "; el diario no ha cambiado."};
  }

  // No window may start on the folder while the import writes. A window that runs on it adds
  // the events itself, so its lists show them and its next write keeps them.
  const DiaryFolder folder = DiaryFolder::Hold(".");
  if (!folder.Held()) {
    if (const auto answer = folder.AskHolderToImport(file, kWindowAnswerWait))
      return FromWindowAnswer(*answer);
    return {1,
            "el diario de esta carpeta está abierto en una ventana de Mi Tarvel que no contesta; "
            "ciérrela y vuelva a importar. El diario no ha cambiado."};
  }
  try {
    RepairFile(kAppointmentsFile);
    std::string loadError;
    const ImportCounts counts = ImportIntoDiary(calendar, loadError);
    std::string message = CountsLine(counts);
    if (!loadError.empty())
      message = "Calendario.ddt: " + FromCp1252(loadError).toStdString() +
                " (esa línea y las siguientes se conservan sin cambios)\n" + message;
    return {0, message};
  } catch (const Exception& error) {
    return {1, "no se puede escribir Calendario.ddt: " + Utf8Of(error) + "."};
  }
}

}  // namespace

int ExportCalendar(const std::string& file) {
  CalendarExport exported;
  try {
    exported = ExportDiary(
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()));
  } catch (const Exception& error) {
    std::fprintf(stderr, "mi-tarvel: no se puede leer Calendario.ddt: %s.\n",
                 Utf8Of(error).c_str());
    return 1;
  }
  if (file == "-") {
    if (std::fwrite(exported.text.data(), 1, exported.text.size(), stdout) !=
            exported.text.size() ||
        std::fflush(stdout) != 0) {
      std::fputs("mi-tarvel: no se puede escribir en la salida estándar.\n", stderr);
      return 1;
    }
  } else {
    try {
      // Replaced whole, as the diary's own files are: a failed export leaves the old file.
      TextFile out(file);
      out.Rewrite();
      out.Write(exported.text);
      out.Close();
    } catch (const Exception& error) {
      std::fprintf(stderr, "mi-tarvel: no se puede escribir %s: %s.\n", Quoted(file).c_str(),
                   Utf8Of(error).c_str());
      return 1;
    }
  }
  if (exported.unreadable == 1)
    std::fputs(
        "mi-tarvel: 1 línea de Calendario.ddt no tiene fecha legible y no se ha exportado.\n",
        stderr);
  else if (exported.unreadable > 1)
    std::fprintf(stderr,
                 "mi-tarvel: %zu líneas de Calendario.ddt no tienen fecha legible y no se han "
                 "exportado.\n",
                 exported.unreadable);
  // iCalendar text cannot hold them; the diary keeps them as they are.
  if (exported.controlCharacters == 1)
    std::fputs("mi-tarvel: 1 carácter de control de Calendario.ddt no se ha exportado.\n", stderr);
  else if (exported.controlCharacters > 1)
    std::fprintf(stderr,
                 "mi-tarvel: %zu caracteres de control de Calendario.ddt no se han exportado.\n",
                 exported.controlCharacters);
  return 0;
}

int ImportCalendar(const std::string& file) {
  GetFormatSettings();
  const ImportResult result = Import(file);
  std::fprintf(result.exitCode == 0 ? stdout : stderr, "%s%s\n",
               result.exitCode == 0 ? "" : "mi-tarvel: ", result.message.c_str());
  return result.exitCode;
}

int OpenCalendar(const std::string& file, int& argc, char** argv) {
  GetFormatSettings();
  const ImportResult result = Import(file);
  TPlatformSession platform(argc, argv);
  Application.Title = "Mi tarvel";
  const std::string text =
      (result.exitCode == 0 ? "Calendario importado: " : "No se ha importado: ") + result.message;
  MostrarMensaje(ToCp1252(QString::fromStdString(text)), Application.Title, 0);
  return result.exitCode;
}
