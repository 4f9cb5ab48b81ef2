// SPDX-License-Identifier: MIT
#include "reminders/NotifyCommand.h"

#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "book/AppointmentStore.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/UserFolders.h"
#include "reminders/DesktopNotification.h"
#include "reminders/DiaryDigest.h"
#include "reminders/ReminderText.h"

namespace {

// Until the service has shown the notification, nothing may take longer than its two calls and
// the connection: a bus that takes the connection and never answers must not hold the log-in.
constexpr std::chrono::seconds kUntilShown{5};

void Say(const QString& text) {
  std::fprintf(stderr, "mi-tarvel: %s\n", text.toLocal8Bit().constData());
}

extern "C" void BusDidNotAnswer(int) {
  static constexpr char kText[] =
      "mi-tarvel: el bus de sesión no responde; no se avisa de las citas.\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
  ::_exit(0);
}

// Ends the process if the bus has not let the notification be shown in time.
void ArmWatchdog(std::chrono::seconds after) {
  std::signal(SIGALRM, BusDidNotAnswer);
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(after.count());
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

void DisarmWatchdog() {
  itimerval timer{};
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

// The user chose "Abrir": a window already open on the diary comes to the front; otherwise this
// process becomes the diary's window.
int OpenWindow(const std::string& folder, const std::vector<std::string>& windowArguments,
               const std::function<bool(const std::string& folder)>& raiseWindow,
               const QString& token) {
  if (raiseWindow(folder)) return 0;
  // The desktop lets the window come up in front with the token of the click. Without one, the
  // start-up id the session started this process with is long spent: the window gets none.
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    if (token.isEmpty())
      qunsetenv(name);
    else
      qputenv(name, token.toUtf8());
  }
  std::vector<std::string> arguments{"mi-tarvel", "-C", folder};
  arguments.insert(arguments.end(), windowArguments.begin() + (windowArguments.empty() ? 0 : 1),
                   windowArguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv("/proc/self/exe", argv.data());
  Say(QStringLiteral("no se puede abrir la ventana del diario: ") +
      QString::fromLocal8Bit(std::strerror(errno)));
  return 1;
}

}  // namespace

int RunNotify(const std::string& folder, const std::vector<std::string>& windowArguments,
              const std::function<bool(const std::string& folder)>& raiseWindow) {
  // The home folder's diary, as the desktop's menu opens it (the root folder's when no home is
  // known).
  std::string where = folder.empty() ? HomeFolder() : folder;
  if (where.empty()) where = "/";
  if (::chdir(where.c_str()) != 0) {
    Say(QStringLiteral("no se puede abrir la carpeta %1: %2")
            .arg(QString::fromLocal8Bit(where.c_str()),
                 QString::fromLocal8Bit(std::strerror(errno))));
    return 1;
  }
  std::vector<char> cwd(4096);
  const std::string here = ::getcwd(cwd.data(), cwd.size()) ? cwd.data() : where;

  int argc = 1;
  char name[] = "mi-tarvel";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  GetFormatSettings();

  // What the notification says: the days, or why the diary could not be read.
  std::optional<NotificationContent> content;
  int exitCode = 0;
  try {
    if (const std::optional<ReminderText> text = ReminderTextFor(ReadDiaryDigest(Date())))
      content = DayNotification(*text);
  } catch (const Exception& error) {
    const QString why = FromCp1252(error.Message());
    Say(QStringLiteral("%1: %2").arg(QLatin1String(kAppointmentsFile), why));
    content = UnreadableDiaryNotification(why);
    exitCode = 1;
  }
  if (!content) {
    Say(QStringLiteral("no hay citas hoy ni mañana; no se avisa."));
    return 0;
  }

  ArmWatchdog(kUntilShown);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    DisarmWatchdog();
    const QString detail = bus.lastError().message();
    Say(QStringLiteral("no hay bus de sesión de D-Bus; no se avisa de las citas") +
        (detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)) + '.');
    return exitCode;
  }
  DesktopNotification notification(bus);
  std::optional<QString> opened;
  QObject::connect(&notification, &DesktopNotification::Failed, &app, [&app](const QString& why) {
    DisarmWatchdog();
    Say(why + QStringLiteral("; no se avisa de las citas."));
    app.quit();
  });
  QObject::connect(&notification, &DesktopNotification::Shown, &app, [&app](bool withActions) {
    DisarmWatchdog();
    // Without actions no choice can come: nothing to wait for.
    if (!withActions) app.quit();
  });
  QObject::connect(&notification, &DesktopNotification::Opened, &app,
                   [&app, &opened](const QString& token) {
                     opened = token;
                     app.quit();
                   });
  QObject::connect(&notification, &DesktopNotification::Closed, &app, &QCoreApplication::quit);
  // Gone from the screen by then; a click in a list it was kept in finds no one.
  QObject::connect(&notification, &DesktopNotification::Expired, &app, &QCoreApplication::quit);
  notification.Show(*content);
  app.exec();
  DisarmWatchdog();
  if (opened) return OpenWindow(here, windowArguments, raiseWindow, *opened);
  return exitCode;
}
