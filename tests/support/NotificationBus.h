// SPDX-License-Identifier: MIT
#pragma once
// A private session bus (tests/support/private-session-bus, which starts none of the machine's
// services) with the tests' own notification service on it, which records every call it gets;
// gone, bus and all, when this object goes.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

class NotificationBus {
 public:
  // Options of the fake service (--capabilities a,b, --invoke default, --silent, ...).
  explicit NotificationBus(const QStringList& serviceOptions = {});
  ~NotificationBus();

  // DBUS_SESSION_BUS_ADDRESS of the bus.
  const QString& Address() const { return address_; }
  // The calls the service got, in order; Notify calls alone.
  std::vector<QJsonObject> Calls() const;
  std::vector<QJsonObject> Notifications() const;

 private:
  QTemporaryDir dir_;
  QProcess session_;
  QString address_;
};

// The environment of a program under test: this bus's address (or none), no display, and the
// runtime folder of the scratch folder given.
QProcessEnvironment TestEnvironment(const QString& busAddress, const QString& runtimeFolder);
