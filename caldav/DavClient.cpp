// SPDX-License-Identifier: MIT
#include "caldav/DavClient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

// Whether Qt's error only mirrors an HTTP status that did come whole.
bool IsHttpStatusError(QNetworkReply::NetworkError error) {
  // Qt groups its error numbers by layer: a 404 arrives as ContentNotFoundError (203) and a 500 as
  // InternalServerError (401), so both count as answers, while a refused connection (1) does not.
  const int code = static_cast<int>(error);
  return code == 0 || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Qt's texts are English: the user reads a Spanish line, Qt's text after it in parentheses.
QString SpanishTransportError(QNetworkReply::NetworkError error, const QString& detail) {
  QString text;
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
      text = QStringLiteral("el servidor rechaza la conexión");
      break;
    case QNetworkReply::RemoteHostClosedError:
      text = QStringLiteral("el servidor cerró la conexión antes de responder");
      break;
    case QNetworkReply::HostNotFoundError:
      text = QStringLiteral("no se encuentra esa máquina en la red");
      break;
    case QNetworkReply::TimeoutError:
      text = QStringLiteral("el servidor no responde");
      break;
    case QNetworkReply::SslHandshakeFailedError:
      text = QStringLiteral("no se pudo establecer la conexión segura (TLS)");
      break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
      text = QStringLiteral("la red no está disponible");
      break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
      text = QStringLiteral("el proxy no deja pasar la conexión");
      break;
    case QNetworkReply::TooManyRedirectsError:
      text = QStringLiteral("el servidor redirige sin fin");
      break;
    case QNetworkReply::InsecureRedirectError:
      text = QStringLiteral("el servidor redirige de https a http");
      break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
      text = QStringLiteral("respuesta HTTP ilegible");
      break;
    // Errors with no case of their own share this general line; Qt's detail, added in parentheses,
    // still tells them apart.
    default:
      text = QStringLiteral("fallo de la red");
      break;
  }
  return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QStringLiteral(")");
}

int PortOf(const QUrl& url) {
  return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                         : 80);
}

// Whether no_proxy names this host: "*", or a name the host is or ends in (".example.org" and
// "example.org" both take in "dav.example.org"), each perhaps with ":port".
bool NoProxyFor(const QUrl& url) {
  QByteArray list = qgetenv("no_proxy");
  // The upper-case name is read only when the lower-case one is unset or empty.
  if (list.isEmpty()) list = qgetenv("NO_PROXY");
  const QString host = url.host().toLower();
  for (QString entry : QString::fromLocal8Bit(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    entry = entry.trimmed().toLower();
    if (entry == QLatin1String("*")) return true;
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    // A port is split off only at a lone colon outside brackets, so an IPv6 address such as ::1
    // stays whole. An entry example.org:8443 is passed over for a server on 443, and counts as
    // example.org for one on 8443.
    if (colon > 0 && !entry.contains(QLatin1Char(']')) && entry.count(QLatin1Char(':')) == 1) {
      if (entry.mid(colon + 1).toInt() != PortOf(url)) continue;
      entry.truncate(colon);
    }
    if (entry.startsWith(QLatin1Char('.'))) entry.remove(0, 1);
    if (entry.isEmpty()) continue;
    // The dot put before the entry keeps the match on whole labels: example.org takes in
    // dav.example.org but not myexample.org.
    if (host == entry || host.endsWith(QLatin1Char('.') + entry)) return true;
  }
  return false;
}

// The environment's proxy for the origin, as curl reads it: https_proxy (or HTTPS_PROXY) for an
// https server, http_proxy for a plain one (not HTTP_PROXY, which a CGI request may set), none
// where no_proxy says so. A plain http server's requests, password included, pass through the
// proxy as they are; an https server's go inside TLS through a CONNECT tunnel.
QNetworkProxy ProxyFor(const QUrl& origin) {
  const bool secure = origin.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
  QByteArray text = qgetenv(secure ? "https_proxy" : "http_proxy");
  if (text.isEmpty() && secure) text = qgetenv("HTTPS_PROXY");
  if (text.isEmpty() || NoProxyFor(origin)) return QNetworkProxy(QNetworkProxy::NoProxy);
  QUrl proxy = QUrl::fromUserInput(QString::fromLocal8Bit(text));
  if (!text.contains("://")) proxy.setScheme(QStringLiteral("http"));
  // A proxy text that gives no valid URL or no host counts as no proxy, and the connection is
  // direct.
  if (!proxy.isValid() || proxy.host().isEmpty()) return QNetworkProxy(QNetworkProxy::NoProxy);
  // Any scheme that begins with socks makes a SOCKS5 proxy, on port 1080 unless told otherwise;
  // the rest are used as HTTP proxies, on port 80 by default.
  const bool socks = proxy.scheme().startsWith(QLatin1String("socks"));
  return QNetworkProxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, proxy.host(),
                       static_cast<quint16>(proxy.port(socks ? 1080 : 80)), proxy.userName(),
                       proxy.password());
}

}  // namespace

// Scheme, host and effective port must agree; the path plays no part. Run depends on this test,
// for a request's own URL and for each redirect it follows, to decide where the Authorization
// header may go.
bool SameOrigin(const QUrl& a, const QUrl& b) {
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && PortOf(a) == PortOf(b);
}

DavClient::DavClient(const QUrl& origin, QString user, QString password,
                     QByteArray trustedCertificateSha256, const std::atomic<bool>* stop)
    : origin_(origin), trusted_(std::move(trustedCertificateSha256)), stop_(stop) {
  // Built once, from the user and password in UTF-8, and sent up front with each request, without
  // waiting for the server to ask.
  authorization_ = "Basic " + (user + ":" + password).toUtf8().toBase64();
  manager_.setProxy(ProxyFor(origin_));
  // Replies are released by finish in Run, after their status, headers and body have been copied.
  manager_.setAutoDeleteReplies(false);
}

DavClient::~DavClient() = default;

std::chrono::milliseconds DavClient::Timeout() {
  // The value is in seconds and may have a fraction: 2.5 gives 2500 ms. Text that does not start
  // with a number, zero, negative values and 3600 or more all fall back to 20 seconds.
  if (const char* text = std::getenv("MI_TARVEL_SYNC_TIMEOUT")) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end != text && seconds > 0 && seconds < 3600)
      return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  }
  return std::chrono::seconds(20);
}

DavReply DavClient::Run(const DavRequest& request) {
  return std::move(Run(std::vector<DavRequest>{request}, 1).front());
}

// Blocks until every request has ended, by running a local event loop. startNext fills the free
// slots up to sideBySide, which must be at least 1 for anything to be sent; finish records an
// outcome and calls startNext again. Replies are stored by index, so they match the requests
// whatever order the answers come in. A failure is written into its own reply and does not stop
// the others.
std::vector<DavReply> DavClient::Run(const std::vector<DavRequest>& requests, int sideBySide) {
  std::vector<DavReply> replies(requests.size());
  if (requests.empty()) return replies;
  QEventLoop loop;
  std::size_t next = 0;
  int running = 0;
  const int timeout = static_cast<int>(Timeout().count());

  std::set<QNetworkReply*> active;
  const auto stopped = [this] { return stop_ && stop_->load(); };
  // Declared ahead of finish because the two call each other; it gets its body below, before
  // anything runs.
  std::function<void()> startNext;
  const auto finish = [&](QNetworkReply* reply, std::size_t index) {
    DavReply& out = replies[index];
    // A relative Location such as /dav/ is resolved against the reply's URL, so callers get an
    // absolute address.
    if (const QByteArray location = reply->rawHeader("Location"); !location.isEmpty())
      out.location = reply->url().resolved(QUrl::fromEncoded(location));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!out.refusedRedirect.isEmpty()) {
      // Given up by us: the transport error says why.
    } else if (reply->error() != QNetworkReply::NoError && !IsHttpStatusError(reply->error())) {
      // A refused certificate has already left its own text here, which says more than Qt's
      // handshake error.
      if (out.transportError.isEmpty())
        out.transportError = SpanishTransportError(reply->error(), reply->errorString());
      // Qt reports an expired transfer timeout as a cancelled operation, so the text is replaced
      // by one that names the limit: 20000 ms reads as 20 s.
      if (reply->error() == QNetworkReply::OperationCanceledError && !out.certificateRefused)
        out.transportError =
            QStringLiteral("el servidor no responde (%1 s sin respuesta)").arg(timeout / 1000.0);
    } else if (status.isValid()) {
      // Only this branch sets a status. Error answers such as 404 come through here too, with
      // their body, and DescribeFailure takes a status of 0 to mean that no answer came.
      out.status = status.toInt();
      out.body = reply->readAll();
      out.etag = reply->rawHeader("ETag");
    } else {
      out.transportError = SpanishTransportError(reply->error(), reply->errorString());
    }
    active.erase(reply);
    // Deletion is deferred because this runs inside the reply's own finished signal.
    reply->deleteLater();
    --running;
    // Started before the test below, so that the loop ends only when nothing is running and
    // nothing is left to send.
    startNext();
    if (running == 0 && next == requests.size()) loop.quit();
  };
  startNext = [&] {
    if (stopped()) {
      // Requests not yet sent are marked and next is moved to the end; otherwise the test in
      // finish would never let the loop quit. Those already running are left to the watch timer.
      for (; next < requests.size(); ++next)
        replies[next].transportError = QStringLiteral("sincronización interrumpida");
    }
    while (running < sideBySide && next < requests.size()) {
      const std::size_t index = next++;
      const DavRequest& r = requests[index];
      // Tested before any request is built, so the credentials never leave for another origin. The
      // refused request takes no slot, and the loop goes on to the next one.
      if (!SameOrigin(r.url, origin_)) {
        // An address a server named (an href, a home set) on another origin.
        replies[index].refusedRedirect = r.url;
        replies[index].transportError = QStringLiteral("fuera de la dirección configurada");
        continue;
      }
      QNetworkRequest request(r.url);
      request.setRawHeader("Authorization", authorization_);
      for (const auto& [name, value] : r.headers) request.setRawHeader(name, value);
      // The limit is on silence, not on total time: it starts again whenever bytes move, so a long
      // but steady answer is not cut off.
      request.setTransferTimeout(timeout);
      // Each redirect is looked at: Qt would follow one to another host with the header above.
      request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           r.followRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                             : QNetworkRequest::ManualRedirectPolicy);
      QNetworkReply* reply = manager_.sendCustomRequest(request, r.method, r.body);
      ++running;
      active.insert(reply);
      QObject::connect(reply, &QNetworkReply::redirected, reply,
                       [this, reply, index, &replies](const QUrl& target) {
                         if (SameOrigin(target, origin_)) {
                           // Under the user-verified policy Qt holds the redirect until this
                           // signal is emitted, and only then follows it.
                           emit reply->redirectAllowed();
                           return;
                         }
                         // Both fields are set before abort, which can run finish at once: finish
                         // must already see the refused redirect, or it would report a timeout.
                         replies[index].refusedRedirect = target;
                         replies[index].transportError =
                             QStringLiteral("redirige fuera de la dirección configurada");
                         reply->abort();
                       });
      QObject::connect(
          reply, &QNetworkReply::sslErrors, reply,
          [this, reply, index, &replies](const QList<QSslError>& errors) {
            const QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
            const QByteArray digest = certificate.digest(QCryptographicHash::Sha256).toHex();
            // Trust rests on the exact SHA-256 of the server's certificate, in the lower-case hex
            // that toHex gives. A match lets through whatever errors Qt found, such as a
            // self-signed certificate or a different host name.
            if (!trusted_.isEmpty() && digest == trusted_) {
              reply->ignoreSslErrors();
              return;
            }
            // Since the errors are not ignored on this path, Qt ends the handshake and finish
            // follows. Both digests are kept so that DescribeFailure can tell a certificate that
            // changed from one that was never trusted.
            DavReply& out = replies[index];
            out.certificateRefused = true;
            out.certificateSha256 = digest;
            out.trustedSha256 = trusted_;
            QStringList texts;
            for (const QSslError& e : errors) texts << e.errorString();
            out.certificateErrors = texts.join(QStringLiteral("; "));
            out.transportError =
                QStringLiteral("el certificado del servidor no es de confianza (%1)")
                    .arg(out.certificateErrors);
          });
      // Credentials go with every request; asked again, they were refused: the answer is 401.
      QObject::connect(reply, &QNetworkReply::finished, &loop,
                       [&finish, reply, index] { finish(reply, index); });
    }
  };
  // A window that closes does not wait for a slow server.
  QTimer watch;
  if (stop_) {
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
      if (!stopped()) return;
      // A copy is walked because abort can run finish, which erases the reply from active and
      // would break an iteration over the set itself.
      const std::vector<QNetworkReply*> running(active.begin(), active.end());
      for (QNetworkReply* reply : running) reply->abort();
    });
    // The flag is set by another thread and wakes nothing here, so it is polled every 100 ms while
    // the loop runs.
    watch.start(100);
  }
  startNext();
  // When each request was turned away before sending, no finished signal will come to quit the
  // loop, so it is not entered.
  if (running > 0) loop.exec();
  return replies;
}

std::string DescribeFailure(const DavRequest& request, const DavReply& reply) {
  const std::string where = request.url.toDisplayString(QUrl::RemoveUserInfo).toStdString();
  // Certificate and redirect refusals are tested before the status: those from Run carry no
  // status, and would otherwise read as a plain failure to connect.
  if (reply.certificateRefused && !reply.trustedSha256.isEmpty())
    return "el certificado de " + request.url.host().toStdString() +
           " ha cambiado desde que se confió en él (SHA-256 de antes: " +
           reply.trustedSha256.toStdString() +
           "; de ahora: " + reply.certificateSha256.toStdString() + "; " +
           reply.certificateErrors.toStdString() +
           "): si el cambio es del servidor, vuelva a hacer --sync-setup para confiar en el nuevo";
  if (reply.certificateRefused)
    return "el certificado de " + request.url.host().toStdString() + " no es de confianza (" +
           reply.certificateErrors.toStdString() +
           "); para confiar en él, vuelva a hacer --sync-setup";
  if (!reply.refusedRedirect.isEmpty())
    return "el servidor envía " + where + " a otra dirección, " +
           reply.refusedRedirect.toDisplayString(QUrl::RemoveUserInfo).toStdString() +
           ", que no es la configurada: allí no se envía la contraseña (si el calendario se "
           "mudó, configure la nueva dirección con --sync-setup)";
  if (reply.status == 0)
    return "no se puede conectar con " + where + ": " + reply.transportError.toStdString();
  switch (reply.status) {
    case 401:
      return "el servidor no acepta el usuario o la contraseña (401) en " + where +
             "; si la contraseña cambió, vuelva a hacer --sync-setup";
    case 403:
      return "el servidor no permite el acceso (403) a " + where;
    case 404:
      return "el servidor no tiene " + where + " (404)";
    default:
      break;
  }
  // Server failures share one line that shows the number, so a 503 reads as a failure of the
  // server; what remains, such as a 207 expected but a 200 received, falls to the last line.
  if (reply.status >= 500)
    return "el servidor falló (" + std::to_string(reply.status) + ") en " + where;
  return "respuesta inesperada del servidor (" + std::to_string(reply.status) + ") en " + where;
}
