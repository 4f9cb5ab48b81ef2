// SPDX-License-Identifier: MIT
#include "reminders/RemindCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/UserFolders.h"
#include "reminders/ResidentReminder.h"
#include "reminders/ResidentReminderLock.h"

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void EndRequested(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// "Abrir": a window already open on the diary comes to the front; otherwise a new one opens,
// as a process of its own, and this one goes on reminding.
void OpenWindow(const std::string& folder, const std::vector<std::string>& windowArguments,
                const std::function<bool(const std::string& folder)>& raiseWindow,
                const QString& token) {
  if (raiseWindow(folder)) return;
  QStringList arguments{QStringLiteral("-C"), QString::fromLocal8Bit(folder.c_str())};
  for (std::size_t i = 1; i < windowArguments.size(); ++i)
    arguments << QString::fromLocal8Bit(windowArguments[i].c_str());
  QProcess window;
  window.setProgram(QStringLiteral("/proc/self/exe"));
  window.setArguments(arguments);
  // The desktop lets the window come up in front with the token of the click.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    if (token.isEmpty())
      environment.remove(QLatin1String(name));
    else
      environment.insert(QLatin1String(name), token);
  }
  window.setProcessEnvironment(environment);
  window.setStandardInputFile(QProcess::nullDevice());
  if (!window.startDetached())
    std::fprintf(stderr, "mi-tarvel: no se puede abrir la ventana del diario: %s\n",
                 window.errorString().toLocal8Bit().constData());
}

}  // namespace

int RunRemind(const std::string& folder, std::chrono::minutes before,
              const std::vector<std::string>& windowArguments,
              const std::function<bool(const std::string& folder)>& raiseWindow) {
  // The home folder's diary, as the desktop's menu opens it (the root folder's when no home is
  // known).
  std::string where = folder.empty() ? HomeFolder() : folder;
  if (where.empty()) where = "/";
  if (::chdir(where.c_str()) != 0) {
    std::fprintf(stderr, "mi-tarvel: no se puede abrir la carpeta %s: %s\n", where.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::vector<char> cwd(4096);
  const std::string here = ::getcwd(cwd.data(), cwd.size()) ? cwd.data() : where;

  const ResidentReminderLock lock(".");
  if (!lock.Held()) {
    std::fputs("mi-tarvel: ya avisa de las citas de esta carpeta otro proceso.\n", stderr);
    return 0;
  }

  int argc = 1;
  char name[] = "mi-tarvel";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  GetFormatSettings();

  // SIGTERM, SIGHUP (the session's end) and SIGINT end the loop, and the process cleanly.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "mi-tarvel: %s\n", std::strerror(errno));
    return 1;
  }
  QSocketNotifier ending(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&ending, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
  struct sigaction action {};
  action.sa_handler = EndRequested;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);

  int connections = 0;
  ResidentReminder reminder(
      before,
      [&connections] {
        // A new name each time: a connection that failed is never handed back.
        return QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("mi-tarvel-remind-%1").arg(++connections));
      },
      [&here, &windowArguments, &raiseWindow](const QString& token) {
        OpenWindow(here, windowArguments, raiseWindow, token);
      });
  QObject::connect(&reminder, &ResidentReminder::SessionEnded, &app, &QCoreApplication::quit);
  reminder.Start();
  app.exec();
  return 0;
}
