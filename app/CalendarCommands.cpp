// SPDX-License-Identifier: MIT
#include "CalendarCommands.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "HolderRequests.h"
#include "book/AppointmentStore.h"
#include "book/DateTexts.h"
#include "book/DiaryFiles.h"
#include "icalendar/DiaryCalendar.h"
#include "icalendar/DiaryExport.h"
#include "icalendar/DiaryImport.h"
#include "platform/controls/Application.h"
#include "platform/controls/PlatformSession.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/DiaryFolder.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/InputBytes.h"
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

// A window writing a large diary may take a while, and reading a large calendar too; one that
// has stopped does not hold the import up.
constexpr auto kWindowAnswerWait = std::chrono::seconds(20);
std::chrono::milliseconds WindowAnswerWait(std::size_t calendarSize) {
  constexpr std::size_t kBytesPerSecondAtLeast = std::size_t{4} << 20;
  return kWindowAnswerWait + std::chrono::seconds(calendarSize / kBytesPerSecondAtLeast);
}
// Another command (an import) holds the diary for as long as its write takes.
constexpr auto kOtherCommandWait = std::chrono::seconds(20);
constexpr auto kHolderLookAgain = std::chrono::milliseconds(50);

// The answer of a window that took a request: its exit code, then its message.
ImportResult FromWindowAnswer(const std::string& answer) {
  if (answer.empty() || (answer[0] != '0' && answer[0] != '1'))
    return {1, "la ventana de Mi Tarvel no ha entendido la petición. El diario no ha cambiado."};
  return {answer[0] - '0', answer.substr(1)};
}

ImportResult ImportHere(const std::string& file, const std::string& bytes) {
  CalendarImport calendar;
  try {
    calendar = LinesOfCalendar(bytes, std::chrono::sys_days(DateToYmd(Date())));
  } catch (const CalendarError& error) {
    return {1, Quoted(file) + " " + error.what() + "; el diario no ha cambiado."};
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

ImportResult Import(const std::string& file) {
  // The command reads the calendar itself, whatever it is (a file, standard input, a FIFO): a
  // window that runs on the diary is handed the bytes, never a path it would have to open.
  std::string bytes;
  try {
    bytes = ReadInputBytes(file, kCalendarSizeLimit);
  } catch (const InputTooLarge& error) {
    return {1, Quoted(file) + " pasa de " + std::to_string(error.Limit >> 20) +
                   " MiB, el mayor calendario que se importa; el diario no ha cambiado."};
  } catch (const Exception&) {
    return {1, Quoted(file) + " no se puede leer; el diario no ha cambiado."};
  }

  // No window may start on the folder while the import writes. A window that runs on it adds
  // the events itself, so its lists show them and its next write keeps them. Another command
  // that holds it is waited for.
  const auto giveUp = std::chrono::steady_clock::now() + kOtherCommandWait;
  for (;;) {
    const DiaryFolder folder = DiaryFolder::Hold(".");
    if (!folder.Refusal().empty()) return {1, FromCp1252(folder.Refusal()).toStdString()};
    if (folder.Held()) return ImportHere(file, bytes);
    if (folder.HolderListens()) {
      if (const auto answer =
              AskHolder(folder).ToImport(bytes, file, WindowAnswerWait(bytes.size())))
        return FromWindowAnswer(*answer);
      return {1,
              "el diario de esta carpeta está abierto en una ventana de Mi Tarvel que no "
              "contesta; ciérrela y vuelva a importar. El diario no ha cambiado."};
    }
    if (std::chrono::steady_clock::now() >= giveUp)
      return {1,
              "otra orden de Mi Tarvel (una importación) tiene el diario de esta carpeta desde "
              "hace más de 20 s; vuelva a importar cuando acabe. El diario no ha cambiado."};
    std::this_thread::sleep_for(kHolderLookAgain);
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
