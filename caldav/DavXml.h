// SPDX-License-Identifier: MIT
#pragma once
// The WebDAV answers the sync reads (207 Multi-Status, RFC 4918, with the CalDAV and
// sync-collection properties), read with QXmlStreamReader, and the request bodies it sends.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <vector>

struct DavResponse {
  QUrl url;        // the href, resolved against the request's address
  int status = 0;  // of the response itself (404 for a resource gone), else of its properties
  QByteArray etag;
  QByteArray calendarData;
  bool isCalendar = false;
  bool holdsEvents = true;  // supported-calendar-component-set names VEVENT, or says nothing
  QString displayName;
  QUrl principal;     // current-user-principal
  QUrl calendarHome;  // calendar-home-set
};

struct Multistatus {
  std::vector<DavResponse> responses;
  QString syncToken;
};

// Throws SyncError when the text is not a whole multistatus answer (cut short, not XML).
Multistatus ReadMultistatus(const QByteArray& body, const QUrl& requestUrl);

// PROPFIND bodies.
QByteArray PropfindDiscovery();   // resourcetype, displayname, principal, home set, components
QByteArray CalendarQueryEtags();  // REPORT calendar-query: every VEVENT's getetag
QByteArray CalendarMultiget(const std::vector<QUrl>& hrefs);  // getetag and calendar-data
QByteArray SyncCollection(const QString& syncToken);          // RFC 6578, getetag
QByteArray PropfindSyncToken();

// The key a resource is known by: its decoded path.
QString ResourceKey(const QUrl& url);
