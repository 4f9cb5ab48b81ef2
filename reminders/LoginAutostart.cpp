// SPDX-License-Identifier: MIT
#include "reminders/LoginAutostart.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

namespace {

QString FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? QString::fromLocal8Bit(value) : QString();
}

QString HomeFolder() {
  QString home = FromEnvironment("HOME");
  if (home.startsWith('/')) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
    return QString::fromLocal8Bit(user->pw_dir);
  return QStringLiteral("/");
}

// The system's autostart folders, as the specification finds them: $XDG_CONFIG_DIRS, else
// /etc/xdg. Relative entries are ignored, as the base directory specification asks.
bool SystemEntryExists() {
  QStringList folders = FromEnvironment("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts);
  if (folders.isEmpty()) folders << QStringLiteral("/etc/xdg");
  for (const QString& folder : folders)
    if (folder.startsWith('/') &&
        QFile::exists(folder + QStringLiteral("/autostart/") + QLatin1String(kAutostartEntryName)))
      return true;
  return false;
}

// The entry the package installs, with the user's choice.
QByteArray Entry(bool hidden) {
  QByteArray entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Mi Tarvel: citas de hoy\n"
      "Comment=Avisa al iniciar la sesión de las citas de hoy y de mañana\n"
      "Exec=mi-tarvel --notify\n"
      "Icon=" TARVEL_APP_ID
      "\n"
      "Terminal=false\n"
      "NoDisplay=true\n";
  if (hidden) entry += "Hidden=true\n";
  return entry;
}

bool Fail(const QString& what, const QString& why) {
  std::fprintf(stderr, "mi-tarvel: no se puede %s: %s\n", what.toLocal8Bit().constData(),
               why.toLocal8Bit().constData());
  return false;
}

bool Write(const QString& path, bool hidden) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return Fail(QStringLiteral("crear la carpeta %1").arg(QFileInfo(path).absolutePath()),
                QStringLiteral("no se pudo crear"));
  // A whole entry or none: the desktop never reads half of one.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(Entry(hidden)) < 0 || !file.commit())
    return Fail(QStringLiteral("escribir %1").arg(path), file.errorString());
  return true;
}

}  // namespace

std::string UserAutostartFolder() {
  QString config = FromEnvironment("XDG_CONFIG_HOME");
  if (!config.startsWith('/')) config = HomeFolder() + QStringLiteral("/.config");
  return (config + QStringLiteral("/autostart")).toStdString();
}

int SetNotifyAtLogin(bool on) {
  const QString path =
      QString::fromStdString(UserAutostartFolder()) + '/' + QLatin1String(kAutostartEntryName);
  bool done = true;
  if (!on) {
    done = Write(path, true);
  } else {
    // The user's entry of this name, hidden or not, stands in for the system's.
    QFile own(path);
    if (own.exists() && !own.remove())
      done = Fail(QStringLiteral("borrar %1").arg(path), own.errorString());
    // Without the package's entry (a copy built by hand) the user's own runs it.
    else if (!SystemEntryExists())
      done = Write(path, false);
  }
  if (!done) return 1;
  std::printf("%s\n", on ? "mi-tarvel: se avisará de las citas de hoy al iniciar la sesión."
                         : "mi-tarvel: ya no se avisará de las citas al iniciar la sesión.");
  return 0;
}
