// SPDX-License-Identifier: MIT
// The program entry: the command line first; then, for the window, the diary's folder held for
// the run, the application, its two windows, the message loop, and the windows' destruction in
// reverse order. The window's run always exits with code 0.
#include <unistd.h>

#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "CalendarCommands.h"
#include "CommandLine.h"
#include "DiaryStartup.h"
#include "HolderRequests.h"
#include "book/DiaryReadAhead.h"
#include "caldav/SyncCommands.h"
#include "platform/controls/Application.h"
#include "platform/controls/LostDisplay.h"
#include "platform/controls/PlatformSession.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/DiaryFolder.h"
#include "platform/runtime/QtMainThread.h"
#include "reminders/LoginAutostart.h"
#include "reminders/NotifyCommand.h"
#include "reminders/RemindCommand.h"
#include "ui/Tarvel.h"
#include "ui/TarvelImport.h"
#include "ui/frmAcercaDe.h"
#include "util/Utilidades.h"

namespace {

// How long a start waits for the window that holds its diary to come up.
constexpr auto kRaiseAnswerWait = std::chrono::seconds(2);

// A window already open on the diary of folder comes to the front: true when one did.
bool RaiseWindowOf(const std::string& folder) {
  const DiaryFolder held = DiaryFolder::Hold(folder);
  return !held.Held() && AskHolder(held).ToRaise(kRaiseAnswerWait);
}

// Another run has this diary open: it shows its window, and this one touches no file. Only when
// it does not answer does this run say so itself.
int SecondStart(const DiaryFolder& carpeta, int& argc, char** argv) {
  if (AskHolder(carpeta).ToRaise(kRaiseAnswerWait)) return 0;
  TPlatformSession platform(argc, argv);
  SetDesktopFileName(TARVEL_APP_ID);
  Application.Title = "Mi tarvel";
  MostrarMensaje(Ansi("Mi Tarvel ya está abierto en esta carpeta."), Application.Title, 0);
  return 0;
}

// No folder of this user's own for the diary's lock: a window opened now could share its diary
// with a second one, or answer to another user. It says so, and does not start.
int UnsafeRuntimeFolder(const std::string& refusal, int& argc, char** argv) {
  std::fprintf(stderr, "mi-tarvel: %s\n", FromCp1252(refusal).toStdString().c_str());
  TPlatformSession platform(argc, argv);
  Application.Title = "Mi tarvel";
  MostrarMensaje(refusal, Application.Title, 0);
  return 1;
}

int RunWindow(int& argc, char** argv) {
  // Before any file is read: the folder of the diary is this run's alone.
  DiaryFolder carpeta = DiaryFolder::Hold(".");
  if (!carpeta.Refusal().empty()) return UnsafeRuntimeFolder(carpeta.Refusal(), argc, argv);
  if (!carpeta.Held()) return SecondStart(carpeta, argc, argv);

  // The files are mended, then read ahead while the application and its windows are made.
  DiaryStartup startup(argc, argv);
  SetDesktopFileName(TARVEL_APP_ID);
  Application.Title = "Mi tarvel";
  HolderAnswers respuestas(carpeta);
  respuestas.AnswerRaiseRequests([] { Application.BringToFront(); });
  // Calendars that other starts import go into the window's lists; until the window is up, the
  // answer says what it waits for.
  respuestas.AnswerImportRequests(ImportIntoWindow);
  SaveWhenTheDisplayIsLost();
  startup.CreateMainWindow();
  Application.CreateForm(frmAcerca);
  // A start asked to end (a signal or the session's end while a start-up box was up) goes on to
  // its exit sequence at once, saving as any exit does.
  if (!Application.Ending()) {
    frmTarvel->Show();
    Application.Run();
  }
  Application.DestroyForms();
  // While the application is still there to run what the requests ask.
  respuestas.StopAnswering();
  return 0;
}

// Without a display the toolkit would abort with a text meant for its own developers. A
// platform chosen by name that needs no display (offscreen, vnc, ...) is the user's business.
bool HasADisplay(const std::vector<std::string>& toolkitArguments) {
  std::string platform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
  for (std::size_t i = 1; i + 1 < toolkitArguments.size(); ++i)
    if (toolkitArguments[i] == "-platform" || toolkitArguments[i] == "--platform")
      platform = toolkitArguments[i + 1];
  const bool needsOne =
      platform.empty() || platform.rfind("xcb", 0) == 0 || platform.rfind("wayland", 0) == 0;
  return !needsOne || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything runs beside this (the reading ahead, the engine's parts).
  ClaimQtMainThread();
  const auto parsed = ParseCommandLine(argc, argv);
  if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
    std::fprintf(stderr, "mi-tarvel: %s\n%s\n", error->message.c_str(), UsageHint().c_str());
    return 2;
  }
  const CommandLine& line = std::get<CommandLine>(parsed);
  switch (line.action) {
    case CommandLine::Action::PrintHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::PrintVersion:
      std::printf("Mi Tarvel %s\n", TARVEL_VERSION);
      return 0;
    default:
      break;
  }
  if (!line.directory.empty() && ::chdir(line.directory.c_str()) != 0) {
    std::fprintf(stderr, "mi-tarvel: no se puede abrir la carpeta %s: %s\n", line.directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  switch (line.action) {
    case CommandLine::Action::Export:
      return ExportCalendar(line.file);
    case CommandLine::Action::Import:
      return ImportCalendar(line.file);
    case CommandLine::Action::Notify:
      // Without -C, the home folder's diary, as the desktop's menu opens it.
      return RunNotify(line.directory.empty() ? "" : ".", line.toolkitArguments, RaiseWindowOf);
    case CommandLine::Action::Remind:
      return RunRemind(line.directory.empty() ? "" : ".",
                       std::chrono::minutes(line.remindBefore.value_or(10)), line.toolkitArguments,
                       RaiseWindowOf);
    case CommandLine::Action::NotifyAtLogin:
      return SetNotifyAtLogin(line.notifyAtLogin, line.remindBefore);
    case CommandLine::Action::SyncSetup:
      return RunSyncSetup(line.syncUrl, line.syncUser);
    case CommandLine::Action::Sync:
      return RunSync(line.force);
    case CommandLine::Action::SyncOff:
      return RunSyncOff();
    default:
      break;
  }
  // A calendar opened with no screen to show the result on: the result goes to the terminal.
  if (line.action == CommandLine::Action::OpenCalendar && !HasADisplay(line.toolkitArguments))
    return ImportCalendar(line.file);
  if (!HasADisplay(line.toolkitArguments)) {
    std::fputs("mi-tarvel: Mi Tarvel necesita una pantalla gráfica (DISPLAY o WAYLAND_DISPLAY).\n",
               stderr);
    return 1;
  }
  // The toolkit sees its own arguments only.
  std::vector<std::string> toolkit = line.toolkitArguments;
  std::vector<char*> pointers;
  for (std::string& argument : toolkit) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  int toolkitCount = static_cast<int>(toolkit.size());
  if (line.action == CommandLine::Action::OpenCalendar)
    return OpenCalendar(line.file, toolkitCount, pointers.data());
  return RunWindow(toolkitCount, pointers.data());
}
