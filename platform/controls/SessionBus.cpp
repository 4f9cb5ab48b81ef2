// SPDX-License-Identifier: MIT
#include "platform/controls/SessionBus.h"

#include <QtGlobal>
#include <cstring>

#ifdef TARVEL_HAVE_QTDBUS
#include <QDBusConnection>
#endif

namespace {

// Tells from Qt's arguments, or failing those the environment, whether xcb is chosen, and opens
// the shared session bus connection on another thread.
bool NamesXcb(const std::string& platform) {
  return platform == "xcb" || platform.rfind("xcb:", 0) == 0;
}

}  // namespace

bool RunsOnXcb(const std::vector<std::string>& qtArguments) {
  for (std::size_t i = 1; i + 1 < qtArguments.size(); ++i)
    if (qtArguments[i] == "-platform" || qtArguments[i] == "--platform")
      return NamesXcb(qtArguments[i + 1]);
  return NamesXcb(qEnvironmentVariable("QT_QPA_PLATFORM").toStdString());
}

std::future<void> ConnectSessionBusAhead() {
#ifdef TARVEL_HAVE_QTDBUS
  return std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
#else
  // Without Qt D-Bus the future has no state: check valid() before wait().
  return {};
#endif
}
