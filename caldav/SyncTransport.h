// SPDX-License-Identifier: MIT
#pragma once
// What a sync asks of the server, apart from how it is asked: caldav/DavTransport.h speaks
// CalDAV over HTTP; the tests hold a collection in memory behind the same few calls.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <map>
#include <string>
#include <vector>

struct ListedEvent {
  QUrl url;
  QByteArray etag;  // empty when the server gives none
};

struct ServerListing {
  std::map<QString, ListedEvent> events;  // by ResourceKey
  QString syncToken;                      // empty when the server keeps none
};

struct FetchedEvent {
  QUrl url;
  QByteArray etag;
  QByteArray calendarData;
};

struct ServerWrite {
  enum class Kind { Create, Replace, Remove };
  Kind kind = Kind::Create;
  QUrl url;
  // Replace and Remove: the ETag the change is based on (If-Match); Create: none is there yet.
  QByteArray etag;
  QByteArray body;  // Create and Replace: the VCALENDAR
};

struct WriteOutcome {
  bool done = false;      // the server holds the change (a Remove of what is gone included)
  bool conflict = false;  // 412: the resource changed there since it was listed
  QByteArray etag;        // of what a Create or Replace left there, when the server says
  std::string failure;    // neither done nor a conflict: the one line that says why
};

class SyncTransport {
 public:
  virtual ~SyncTransport() = default;
  // Every event resource of the collection. Given the token of the last sync, the server may
  // answer only what changed since: `known` (what that sync left) then stands for the rest.
  // Throws SyncError.
  virtual ServerListing List(const QString& syncToken,
                             const std::map<QString, ListedEvent>& known) = 0;
  // The events at these addresses; one the server no longer holds is left out. Throws SyncError.
  virtual std::vector<FetchedEvent> Fetch(const std::vector<QUrl>& urls) = 0;
  // The writes, side by side; an outcome for each, in order. A refusal is an outcome, not a throw.
  virtual std::vector<WriteOutcome> Write(const std::vector<ServerWrite>& writes) = 0;
};
