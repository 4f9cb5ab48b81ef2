// SPDX-License-Identifier: MIT
#include "reminders/DesktopNotification.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr auto kDefaultAction = "default";

QDBusMessage Call(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// Runs done with the reply of an asynchronous call, at the latest after the call's time limit.
template <class Done>
void WhenAnswered(QDBusConnection& bus, const QDBusMessage& call, QObject* owner, Done done) {
  auto* watcher = new QDBusPendingCallWatcher(
      bus.asyncCall(call, static_cast<int>(kNotificationCallTimeout.count())), owner);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                   [watcher, done](QDBusPendingCallWatcher*) {
                     watcher->deleteLater();
                     done(*watcher);
                   });
}

}  // namespace

DesktopNotification::DesktopNotification(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
  // From any sender, which each handler checks against the service that showed the notification:
  // a connection by the service's name would ask the bus for its owner with a call of no bound.
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(OnActionInvoked(uint, QString, QDBusMessage)));
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(OnNotificationClosed(uint, uint, QDBusMessage)));
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActivationToken"), this,
               SLOT(OnActivationToken(uint, QString, QDBusMessage)));
}

void DesktopNotification::Show(const ReminderText& text) {
  WhenAnswered(bus_, Call(QStringLiteral("GetCapabilities")), this,
               [this, text](QDBusPendingCallWatcher& answer) {
                 const QDBusPendingReply<QStringList> reply = answer;
                 if (!reply.isError()) return Notify(text, reply.value());
                 // A service that cannot say what it offers still shows a plain notification.
                 if (reply.error().type() == QDBusError::UnknownMethod) return Notify(text, {});
                 Fail(reply.error());
               });
}

void DesktopNotification::Notify(const ReminderText& text, const QStringList& capabilities) {
  QStringList actions;
  if (capabilities.contains(QStringLiteral("actions")))
    actions << QString::fromLatin1(kDefaultAction) << QStringLiteral("Abrir");
  const QVariantMap hints{
      {QStringLiteral("desktop-entry"), QStringLiteral(TARVEL_APP_ID)},
      {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
      {QStringLiteral("category"), QStringLiteral("x-mi-tarvel.reminder")},
  };
  QDBusMessage call = Call(QStringLiteral("Notify"));
  call << QStringLiteral("Mi Tarvel") << id_ << QStringLiteral(TARVEL_APP_ID) << text.summary
       << text.Body(capabilities.contains(QStringLiteral("body-markup"))) << actions << hints
       << int(-1);
  WhenAnswered(bus_, call, this, [this](QDBusPendingCallWatcher& answer) {
    const QDBusPendingReply<uint> reply = answer;
    if (reply.isError()) return Fail(reply.error());
    id_ = reply.value();
    // Only the connection that answered may speak of it: no other program on the bus can open
    // the window or end the wait.
    owner_ = reply.reply().service();
    token_.clear();
    emit Shown();
  });
}

void DesktopNotification::Fail(const QDBusError& error) {
  QString why;
  switch (error.type()) {
    case QDBusError::ServiceUnknown:
      why = QStringLiteral("no hay servicio de avisos del escritorio");
      break;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
      why = QStringLiteral("el servicio de avisos del escritorio no responde");
      break;
    case QDBusError::Disconnected:
      why = QStringLiteral("no hay bus de sesión de D-Bus");
      break;
    default:
      why = QStringLiteral("el servicio de avisos del escritorio falla: ") + error.message();
      break;
  }
  emit Failed(why.simplified());
}

bool DesktopNotification::Ours(uint id, const QDBusMessage& signal) const {
  return id != 0 && id == id_ && !owner_.isEmpty() && signal.service() == owner_;
}

void DesktopNotification::OnActionInvoked(uint id, const QString& action,
                                          const QDBusMessage& signal) {
  if (Ours(id, signal) && action == QLatin1String(kDefaultAction)) emit Opened(token_);
}

void DesktopNotification::OnNotificationClosed(uint id, uint, const QDBusMessage& signal) {
  if (!Ours(id, signal)) return;
  id_ = 0;
  emit Closed();
}

void DesktopNotification::OnActivationToken(uint id, const QString& token,
                                            const QDBusMessage& signal) {
  if (Ours(id, signal)) token_ = token;
}
