// SPDX-License-Identifier: MIT
#include "reminders/LoginAutostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/AtomicFile.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/UserFolders.h"

namespace {

QString FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? QString::fromLocal8Bit(value) : QString();
}

// The system's autostart folders, as the desktop finds them: $XDG_CONFIG_DIRS, else /etc/xdg.
// Relative entries are ignored, as the XDG base directory rules ask.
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
      "Name=Mi Tarvel: avisos de citas\n"
      "Comment=Avisa de las citas de hoy y de mañana y antes de cada cita con hora\n"
      "Exec=mi-tarvel --remind\n"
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

bool Write(const QString& path, const QByteArray& entry) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath()))
    return Fail(QStringLiteral("crear la carpeta %1").arg(QFileInfo(path).absolutePath()),
                QStringLiteral("no se pudo crear"));
  // A whole entry or none: the desktop never reads half of one.
  try {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ReplaceFile(QFile::encodeName(path).toStdString(), entry.toStdString(), 0666 & ~mask);
  } catch (const Exception& error) {
    return Fail(QStringLiteral("escribir %1").arg(path), FromCp1252(error.Message()));
  }
  return true;
}

// The user's entry with only the keys that switch it off or on changed, in its
// [Desktop Entry] group: Hidden (the XDG autostart key), and the GNOME key where the entry
// has it. Every other line (Exec, delays, comments, other groups) stays as it was.
QByteArray Switched(const QByteArray& entry, bool on) {
  QList<QByteArray> lines = entry.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  QList<QByteArray> out;
  bool inMainGroup = false;
  qsizetype mainGroupEnd = -1;
  for (const QByteArray& line : lines) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('[')) {
      if (inMainGroup) mainGroupEnd = out.size();
      inMainGroup = trimmed == "[Desktop Entry]";
    }
    if (inMainGroup) {
      const QByteArray key = trimmed.left(trimmed.indexOf('=')).trimmed();
      if (key == "Hidden") continue;
      if (key == "X-GNOME-Autostart-enabled") {
        out << (on ? "X-GNOME-Autostart-enabled=true" : "X-GNOME-Autostart-enabled=false");
        continue;
      }
    }
    out << line;
  }
  if (inMainGroup) mainGroupEnd = out.size();
  if (!on) {
    if (mainGroupEnd < 0) {  // no group of its own: the entry is made whole
      out.prepend("[Desktop Entry]");
      mainGroupEnd = out.size();
    }
    // After the group's last key, before the blank lines that end it.
    while (mainGroupEnd > 1 && out[mainGroupEnd - 1].trimmed().isEmpty()) --mainGroupEnd;
    out.insert(mainGroupEnd, "Hidden=true");
  }
  return out.join('\n') + '\n';
}

// The entry with --remind-before=MIN on its Exec line (in place of the one it had): nullopt when
// its Exec runs no resident reminder, which the option would break.
std::optional<QByteArray> WithRemindBefore(const QByteArray& entry, int minutes) {
  QList<QByteArray> lines = entry.split('\n');
  bool inMainGroup = false;
  for (QByteArray& line : lines) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('[')) inMainGroup = trimmed == "[Desktop Entry]";
    if (!inMainGroup || trimmed.left(trimmed.indexOf('=')).trimmed() != "Exec") continue;
    QList<QByteArray> words = trimmed.mid(trimmed.indexOf('=') + 1).trimmed().split(' ');
    words.removeAll(QByteArray());
    const QByteArray option = "--remind-before=" + QByteArray::number(minutes);
    const auto old = std::find_if(words.begin(), words.end(), [](const QByteArray& word) {
      return word.startsWith("--remind-before=");
    });
    if (old != words.end()) {
      *old = option;
    } else {
      const qsizetype remind = words.indexOf("--remind");
      if (remind < 0) return std::nullopt;
      words.insert(remind + 1, option);
    }
    line = "Exec=" + words.join(' ');
    return lines.join('\n');
  }
  return std::nullopt;
}

}  // namespace

std::string UserAutostartFolder() {
  // With neither a configuration folder nor a home folder known: the root folder's.
  const std::string config = ConfigHome();
  return (config.empty() ? std::string("/.config") : config) + "/autostart";
}

int SetNotifyAtLogin(bool on, std::optional<int> remindBefore) {
  const QString path =
      QString::fromStdString(UserAutostartFolder()) + '/' + QLatin1String(kAutostartEntryName);
  bool done = true;
  QFile own(path);
  const bool ownExists = own.exists();
  QByteArray entry;
  if (ownExists) {
    // The user's own entry stands in for the system's: it is edited, never replaced.
    if (!own.open(QIODevice::ReadOnly)) {
      Fail(QStringLiteral("leer %1").arg(path), own.errorString());
      return 1;
    }
    entry = own.readAll();
    own.close();
  }
  if (remindBefore) {
    const std::optional<QByteArray> kept =
        WithRemindBefore(Switched(ownExists ? entry : Entry(false), true), *remindBefore);
    if (!kept) {
      Fail(QStringLiteral("guardar --remind-before en %1").arg(path),
           QStringLiteral("su Exec no ejecuta «mi-tarvel --remind»"));
      return 1;
    }
    if (!ownExists || *kept != entry) done = Write(path, *kept);
  } else if (ownExists) {
    const QByteArray switched = Switched(entry, on);
    // Just the entry "no" made, and the package's runs: the system's comes back as it is.
    if (on && switched == Entry(false) && SystemEntryExists()) {
      if (!own.remove()) done = Fail(QStringLiteral("borrar %1").arg(path), own.errorString());
    } else if (switched != entry) {
      done = Write(path, switched);
    }
  } else if (!on) {
    done = Write(path, Entry(true));
  } else if (!SystemEntryExists()) {
    // Without the package's entry (a copy built by hand) the user's own runs it.
    done = Write(path, Entry(false));
  }
  if (!done) return 1;
  if (!on)
    std::puts("mi-tarvel: ya no se avisará de las citas al iniciar la sesión.");
  else if (remindBefore)
    std::printf(
        "mi-tarvel: se avisará de las citas al iniciar la sesión, y %d minutos antes de cada "
        "cita con hora.\n",
        *remindBefore);
  else
    std::puts("mi-tarvel: se avisará de las citas de hoy al iniciar la sesión.");
  return 0;
}
