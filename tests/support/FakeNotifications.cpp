// SPDX-License-Identifier: MIT
// The tests' own notification service: org.freedesktop.Notifications on the session bus it is
// started on (the tests' own, tests/support/private-session-bus), recording every call as one
// JSON line. It ends when its standard input closes, and the bus with it.
//
//   fake-notifications --log FILE --ready FILE [--capabilities a,b] [--invoke KEY]
//                      [--close-after MS] [--silent] [--without-service] [--token TOKEN]
//                      [--impostor]
//
// --ready gets the bus address once the service answers. --invoke sends ActionInvoked with KEY
// right after Notify, then NotificationClosed; --close-after closes each notification after MS
// (default 300); --silent never answers Notify; --without-service takes no name on the bus;
// --impostor has another connection on the bus send ActionInvoked for each notification.
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

class FakeNotifications : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QString log;
  QStringList capabilities;
  QString invoke;
  QString token;
  int closeAfter = 300;
  bool silent = false;
  bool impostor = false;

 public slots:
  QStringList GetCapabilities() {
    Record({{"call", "GetCapabilities"}});
    return capabilities;
  }

  uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
              const QString& summary, const QString& body, const QStringList& actions,
              const QVariantMap& hints, int expireTimeout) {
    QJsonObject hintsJson;
    for (auto it = hints.begin(); it != hints.end(); ++it)
      hintsJson[it.key()] = QJsonValue::fromVariant(it.value());
    Record({{"call", "Notify"},
            {"app_name", appName},
            {"replaces_id", static_cast<qint64>(replacesId)},
            {"app_icon", appIcon},
            {"summary", summary},
            {"body", body},
            {"actions", QJsonArray::fromStringList(actions)},
            {"hints", hintsJson},
            {"expire_timeout", expireTimeout}});
    if (silent) {
      setDelayedReply(true);  // and never answered
      return 0;
    }
    const uint id = replacesId ? replacesId : ++lastId_;
    if (impostor) {
      // Another program on the bus claims the click on this notification.
      QTimer::singleShot(20, this, [id] {
        QDBusConnection other = QDBusConnection::connectToBus(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), "impostor");
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << QString("default");
        other.send(signal);
      });
    }
    if (!invoke.isEmpty()) {
      QTimer::singleShot(50, this, [this, id] {
        if (!token.isEmpty()) emit ActivationToken(id, token);
        emit ActionInvoked(id, invoke);
        emit NotificationClosed(id, 2);
      });
    } else if (closeAfter >= 0) {
      QTimer::singleShot(closeAfter, this, [this, id] { emit NotificationClosed(id, 1); });
    }
    return id;
  }

  void CloseNotification(uint id) {
    Record({{"call", "CloseNotification"}, {"id", static_cast<qint64>(id)}});
    emit NotificationClosed(id, 3);
  }

  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = "Mi Tarvel tests";
    version = "1";
    specVersion = "1.2";
    return "fake-notifications";
  }

 signals:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);
  void ActivationToken(uint id, const QString& token);

 private:
  void Record(const QJsonObject& call) {
    QFile file(log);
    if (!file.open(QIODevice::Append)) std::abort();
    file.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + "\n");
  }
  uint lastId_ = 0;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption log("log", "", "FILE"), ready("ready", "", "FILE"),
      capabilities("capabilities", "", "LIST", "actions,body"), invoke("invoke", "", "KEY"),
      closeAfter("close-after", "", "MS", "300"), silent("silent"),
      withoutService("without-service"), token("token", "", "TOKEN"), impostor("impostor");
  parser.addOptions(
      {log, ready, capabilities, invoke, closeAfter, silent, withoutService, token, impostor});
  parser.process(app);

  FakeNotifications service;
  service.log = parser.value(log);
  service.capabilities = parser.value(capabilities).split(',', Qt::SkipEmptyParts);
  service.invoke = parser.value(invoke);
  service.token = parser.value(token);
  service.closeAfter = parser.value(closeAfter).toInt();
  service.silent = parser.isSet(silent);
  service.impostor = parser.isSet(impostor);
  QFile(service.log).open(QIODevice::WriteOnly);

  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return 1;
  if (!parser.isSet(withoutService)) {
    if (!bus.registerObject("/org/freedesktop/Notifications", &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService("org.freedesktop.Notifications"))
      return 1;
  }
  // Whole or not at all: the test reads it as soon as it is there.
  QFile readyFile(parser.value(ready) + ".part");
  if (!readyFile.open(QIODevice::WriteOnly)) return 1;
  readyFile.write(qgetenv("DBUS_SESSION_BUS_ADDRESS") + "\n");
  readyFile.close();
  if (!readyFile.rename(parser.value(ready))) return 1;

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
    char byte;
    if (::read(STDIN_FILENO, &byte, 1) <= 0) app.quit();
  });
  return app.exec();
}

#include "FakeNotifications.moc"
