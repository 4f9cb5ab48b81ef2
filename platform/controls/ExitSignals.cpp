// SPDX-License-Identifier: MIT
#include "platform/controls/ExitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

#include "platform/controls/Application.h"

namespace {

// A signal handler may only write a byte; the loop reads it and acts outside the handler.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = saved;
}

void DrainPipe() {
  char bytes[64];
  while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void InstallExitSignals() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || signalPipe[0] >= 0) return;

  if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) == 0) {
    // Parented to the application, so it lives as long as the loop that serves it.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
      DrainPipe();
      Application.RequestClose();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &action, nullptr);
  }

  QObject::connect(app, &QGuiApplication::commitDataRequest, app,
                   [](QSessionManager&) { EndOfSession(); });
}

void EndOfSession() {
  if (Application.Running() && !QApplication::activeModalWidget()) {
    Application.DestroyForms();
    QCoreApplication::quit();
  } else {
    Application.RequestClose();
  }
}
