// SPDX-License-Identifier: MIT
#include "reminders/DesktopNotification.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr auto kDefaultAction = "default";
// After its life, the time a service may take to say that it closed it.
constexpr std::chrono::milliseconds kClosingGrace{2000};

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

NotificationContent DayNotification(const ReminderText& text) {
  return {.summary = text.summary, .body = text.Body(false), .markupBody = text.Body(true)};
}

NotificationContent UnreadableDiaryNotification(const QString& why) {
  return {.summary = QStringLiteral("No se puede leer Calendario.ddt"),
          .body = why,
          .markupBody = why.toHtmlEscaped()};
}

QString SpanishDBusError(const QDBusError& error) {
  QString why;
  const QString name = error.name();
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
    case QDBusError::AccessDenied:
      why = QStringLiteral("el bus de sesión no deja avisar");
      break;
    default:
      // The bus could not start the service (it crashed, or its program is missing).
      why = name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn"))
                ? QStringLiteral("el servicio de avisos del escritorio no pudo arrancar")
                : QStringLiteral("el servicio de avisos del escritorio falla");
      break;
  }
  QString detail = name;
  if (!error.message().isEmpty())
    detail += (detail.isEmpty() ? QString() : QStringLiteral(": ")) + error.message();
  if (!detail.isEmpty()) why += QStringLiteral(" (") + detail + QLatin1Char(')');
  return why.simplified();
}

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
  lifeOver_.setSingleShot(true);
  connect(&lifeOver_, &QTimer::timeout, this, &DesktopNotification::Expired);
}

void DesktopNotification::Show(const NotificationContent& content) {
  WhenAnswered(bus_, Call(QStringLiteral("GetCapabilities")), this,
               [this, content](QDBusPendingCallWatcher& answer) {
                 const QDBusPendingReply<QStringList> reply = answer;
                 if (!reply.isError()) return Notify(content, reply.value());
                 // A service that cannot say what it offers still shows a plain notification.
                 if (reply.error().type() == QDBusError::UnknownMethod) return Notify(content, {});
                 Fail(reply.error());
               });
}

void DesktopNotification::Notify(const NotificationContent& content,
                                 const QStringList& capabilities) {
  const bool withActions = capabilities.contains(QStringLiteral("actions"));
  QStringList actions;
  if (withActions) {
    // "default" is the click on the bubble, which some services take as a dismissal and others
    // do not offer; the named action is a button on all of them.
    actions << QString::fromLatin1(kDefaultAction) << QStringLiteral("Abrir")
            << QString::fromLatin1(kOpenAction) << QStringLiteral("Abrir");
    if (content.offersSnooze)
      actions << QString::fromLatin1(kSnoozeAction) << QStringLiteral("Posponer 10 min");
  }
  const QVariantMap hints{
      {QStringLiteral("desktop-entry"), QStringLiteral(TARVEL_APP_ID)},
      {QStringLiteral("urgency"), QVariant::fromValue(uchar(content.offersSnooze ? 2 : 1))},
      {QStringLiteral("category"), QStringLiteral("x-mi-tarvel.reminder")},
  };
  QDBusMessage call = Call(QStringLiteral("Notify"));
  call << QStringLiteral("Mi Tarvel") << id_ << QStringLiteral(TARVEL_APP_ID) << content.summary
       << (capabilities.contains(QStringLiteral("body-markup")) ? content.markupBody : content.body)
       << actions << hints << static_cast<int>(content.life.count());
  WhenAnswered(bus_, call, this,
               [this, withActions, life = content.life](QDBusPendingCallWatcher& answer) {
                 const QDBusPendingReply<uint> reply = answer;
                 if (reply.isError()) return Fail(reply.error());
                 id_ = reply.value();
                 // Only the connection that answered may speak of it: no other program on the bus
                 // can open the window or end the wait.
                 owner_ = reply.reply().service();
                 token_.clear();
                 lifeOver_.stop();
                 if (life.count() > 0) lifeOver_.start(life + kClosingGrace);
                 emit Shown(withActions);
               });
}

void DesktopNotification::Fail(const QDBusError& error) {
  emit Failed(SpanishDBusError(error));
}

bool DesktopNotification::Ours(uint id, const QDBusMessage& signal) const {
  return id != 0 && id == id_ && !owner_.isEmpty() && signal.service() == owner_;
}

void DesktopNotification::OnActionInvoked(uint id, const QString& action,
                                          const QDBusMessage& signal) {
  if (!Ours(id, signal)) return;
  if (action == QLatin1String(kDefaultAction) || action == QLatin1String(kOpenAction))
    emit Opened(token_);
  else if (action == QLatin1String(kSnoozeAction))
    emit Snoozed();
}

void DesktopNotification::OnNotificationClosed(uint id, uint, const QDBusMessage& signal) {
  if (!Ours(id, signal)) return;
  id_ = 0;
  lifeOver_.stop();
  emit Closed();
}

void DesktopNotification::OnActivationToken(uint id, const QString& token,
                                            const QDBusMessage& signal) {
  if (Ours(id, signal)) token_ = token;
}
