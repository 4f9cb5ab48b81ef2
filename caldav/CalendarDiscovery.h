// SPDX-License-Identifier: MIT
#pragma once
// The user's calendars from an address: the address itself when it is a calendar collection;
// else the server's, and then the calendars are found through the user's principal
// (current-user-principal) and its calendar-home-set, by PROPFIND (RFC 4791, RFC 5397).
#include <QString>
#include <QUrl>
#include <vector>

#include "caldav/DavClient.h"

struct FoundCalendar {
  QUrl url;
  QString name;
};

// Throws SyncError: the server cannot be reached, refuses the credentials or the address, or
// gives no calendar that holds events. A refused certificate or password (401) comes back as the
// reply itself in refusal, so the set-up may ask whether to trust it, or ask the password again.
std::vector<FoundCalendar> FindCalendars(DavClient& client, const QUrl& address,
                                         DavReply* refusal = nullptr);
