// SPDX-License-Identifier: MIT
#pragma once
// HTTP for WebDAV and CalDAV through Qt Network: requests with the user's credentials, run a few
// side by side and waited for, each bounded by a timeout without progress. A certificate that
// does not verify is refused unless it is the one the user chose to trust. The credentials go
// only to the origin (scheme, host and port) the user set up: a request or a redirect anywhere
// else is refused before anything is sent there.
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

struct DavRequest {
  QByteArray method;
  QUrl url;
  std::vector<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // false: a redirect comes back as the reply itself (its status and location), not followed.
  bool followRedirects = true;
};

struct DavReply {
  // The HTTP status; 0 when no whole answer came (transportError says why).
  int status = 0;
  QByteArray body;
  QByteArray etag;
  QString transportError;
  // The certificate did not verify: its errors, and its SHA-256 in hex.
  bool certificateRefused = false;
  QString certificateErrors;
  QByteArray certificateSha256;
  // The one the user chose to trust, when the server now shows another: it changed.
  QByteArray trustedSha256;
  // A redirect not followed: where it points, resolved against the request's address.
  QUrl location;
  // The server sent the request elsewhere (another scheme, host or port): where to.
  QUrl refusedRedirect;

  bool Ok() const { return status >= 200 && status < 300; }
};

class DavClient {
 public:
  // origin: the address the user set up; only its scheme, host and port count. stop, when
  // given, is looked at while requests run: once it is set, they are given up.
  DavClient(const QUrl& origin, QString user, QString password, QByteArray trustedCertificateSha256,
            const std::atomic<bool>* stop = nullptr);
  DavClient(const DavClient&) = delete;
  DavClient& operator=(const DavClient&) = delete;
  ~DavClient();

  // Runs every request, at most `sideBySide` at a time; the replies in the requests' order.
  std::vector<DavReply> Run(const std::vector<DavRequest>& requests, int sideBySide = 6);
  DavReply Run(const DavRequest& request);

  // Seconds without progress before a request is given up: MI_TARVEL_SYNC_TIMEOUT, else 20.
  static std::chrono::milliseconds Timeout();

 private:
  QNetworkAccessManager manager_;
  QUrl origin_;
  QByteArray authorization_;
  QByteArray trusted_;
  const std::atomic<bool>* stop_;
};

// Whether two addresses are of the same origin: scheme, host and port (the scheme's own when
// none is written).
bool SameOrigin(const QUrl& a, const QUrl& b);

// The one line that says why a reply is not what was asked for, naming what was asked.
std::string DescribeFailure(const DavRequest& request, const DavReply& reply);
