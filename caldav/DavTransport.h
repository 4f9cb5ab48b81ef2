// SPDX-License-Identifier: MIT
#pragma once
// The sync's transport over CalDAV: the listing by sync-collection (RFC 6578) where the server
// has it, else by a calendar-query of ETags; events fetched by calendar-multiget in batches; new
// events put with If-None-Match: *, changes and removals with If-Match.
#include <optional>

#include "caldav/DavClient.h"
#include "caldav/SyncTransport.h"

class DavTransport : public SyncTransport {
 public:
  DavTransport(const QUrl& collection, QString user, QString password,
               QByteArray trustedCertificate, const std::atomic<bool>* stop);

  ServerListing List(const QString& syncToken,
                     const std::map<QString, ListedEvent>& known) override;
  std::vector<FetchedEvent> Fetch(const std::vector<QUrl>& urls) override;
  std::vector<WriteOutcome> Write(const std::vector<ServerWrite>& writes) override;

 private:
  std::optional<ServerListing> ListByToken(const QString& token,
                                           const std::map<QString, ListedEvent>& known);
  ServerListing ListByQuery();

  QUrl collection_;
  DavClient client_;
};
