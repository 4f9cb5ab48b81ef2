// SPDX-License-Identifier: MIT
#include "support/NotificationBus.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <chrono>

#include "support/Unprivileged.h"

namespace {

// Both are run by unprivileged cases too, from copies that user may run.
const bool kHelpersCopied = RegisterUnprivilegedHelper(TARVEL_FAKE_NOTIFICATIONS) &&
                            RegisterUnprivilegedHelper(TARVEL_PRIVATE_SESSION_BUS);

// A log that can't be opened, such as one not yet created, gives no calls. Each record ends in a
// newline, so the split leaves an empty last piece, which is skipped.
std::vector<QJsonObject> ReadCalls(const QString& path) {
  std::vector<QJsonObject> calls;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return calls;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) calls.push_back(QJsonDocument::fromJson(line).object());
  return calls;
}

}  // namespace

// Returns only once the service has announced itself or the start has failed. On failure the test
// is marked as failed and Address() stays empty, but the object can still be destroyed normally.
NotificationBus::NotificationBus(const QStringList& serviceOptions) {
  const QString ready = dir_.filePath("ready");
  // A bus of the tests' own, which starts no service of the machine's.
  session_.setProgram(QString::fromStdString(RunnablePath(TARVEL_PRIVATE_SESSION_BUS)));
  session_.setArguments(QStringList{QString::fromStdString(RunnablePath(TARVEL_FAKE_NOTIFICATIONS)),
                                    "--log", dir_.filePath("calls"), "--ready", ready} +
                        serviceOptions);
  session_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  session_.start();
  if (!session_.waitForStarted(10000)) {
    ADD_FAILURE() << "the private session bus did not start";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The service renames its ready file into place after writing it, so once the file exists its
  // content is complete. The loop also ends when the process dies, rather than waiting out the 20
  // seconds.
  while (!QFile::exists(ready) && std::chrono::steady_clock::now() < deadline &&
         session_.state() == QProcess::Running)
    QThread::msleep(10);
  QFile file(ready);
  if (!file.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "the notification service did not come up on its bus";
    return;
  }
  // The address is written with a newline at the end, which must not get into the environment
  // variable.
  address_ = QString::fromUtf8(file.readAll()).trimmed();
}

NotificationBus::~NotificationBus() {
  if (session_.state() == QProcess::NotRunning) return;
  // The service reads its standard input and quits at end of file.
  session_.closeWriteChannel();  // the service ends, and its bus with it
  if (!session_.waitForFinished(10000)) {
    session_.kill();
    // After a kill, the process is waited for again so that it is gone before session_ and then
    // the folder dir_ are destroyed.
    session_.waitForFinished(5000);
  }
}

std::vector<QJsonObject> NotificationBus::Calls() const {
  return ReadCalls(dir_.filePath("calls"));
}

std::vector<QJsonObject> NotificationBus::Notifications() const {
  std::vector<QJsonObject> notifications;
  for (const QJsonObject& call : Calls())
    if (call["call"].toString() == "Notify") notifications.push_back(call);
  return notifications;
}

// Starts from the environment of the test itself. With an empty busAddress the bus variable stays
// removed, so the program doesn't inherit the machine's session bus address.
QProcessEnvironment TestEnvironment(const QString& busAddress, const QString& runtimeFolder) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
    environment.remove(name);
  if (!busAddress.isEmpty()) environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
  environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
  // LC_ALL takes precedence over LANG and the other LC_ variables that were inherited.
  environment.insert("LC_ALL", "C.UTF-8");
  // A sanitizer build's leak checker lists the suppressions it used at exit: not the program's
  // own output.
  environment.insert("LSAN_OPTIONS", "print_suppressions=0");
  return environment;
}
