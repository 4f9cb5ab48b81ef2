// SPDX-License-Identifier: MIT
#include "caldav/CalendarDiscovery.h"

#include "caldav/DavXml.h"
#include "caldav/SyncError.h"

namespace {

QUrl AsCollection(QUrl url) {
  QString path = url.path(QUrl::FullyDecoded);
  if (!path.endsWith(QLatin1Char('/'))) url.setPath(path + QLatin1Char('/'), QUrl::DecodedMode);
  return url;
}

Multistatus Propfind(DavClient& client, const QUrl& url, const char* depth, DavReply* refusal) {
  const DavRequest request{"PROPFIND",
                           url,
                           {{"Depth", depth}, {"Content-Type", "application/xml; charset=utf-8"}},
                           PropfindDiscovery()};
  const DavReply reply = client.Run(request);
  if ((reply.certificateRefused || reply.status == 401) && refusal) *refusal = reply;
  if (reply.status != 207) throw SyncError(DescribeFailure(request, reply));
  return ReadMultistatus(reply.body, url);
}

const DavResponse* Itself(const Multistatus& answer, const QUrl& url) {
  for (const DavResponse& r : answer.responses)
    if (ResourceKey(AsCollection(r.url)) == ResourceKey(AsCollection(url))) return &r;
  return answer.responses.empty() ? nullptr : &answer.responses.front();
}

}  // namespace

std::vector<FoundCalendar> FindCalendars(DavClient& client, const QUrl& address,
                                         DavReply* refusal) {
  const QUrl start = AsCollection(address);
  const Multistatus first = Propfind(client, start, "0", refusal);
  const DavResponse* itself = Itself(first, start);
  if (itself && itself->isCalendar) {
    if (!itself->holdsEvents)
      throw SyncError("el calendario " + start.toDisplayString().toStdString() +
                      " no admite citas (VEVENT)");
    return {{start, itself->displayName}};
  }
  QUrl home = itself ? itself->calendarHome : QUrl();
  if (home.isEmpty()) {
    const QUrl principal = itself && !itself->principal.isEmpty() ? itself->principal : start;
    const Multistatus answer = Propfind(client, principal, "0", nullptr);
    const DavResponse* p = Itself(answer, principal);
    home = p && !p->calendarHome.isEmpty() ? p->calendarHome : principal;
  }
  home = AsCollection(home);
  std::vector<FoundCalendar> found;
  const Multistatus members = Propfind(client, home, "1", nullptr);
  for (const DavResponse& r : members.responses)
    if (r.isCalendar && r.holdsEvents) found.push_back({AsCollection(r.url), r.displayName});
  if (found.empty())
    throw SyncError("no hay ningún calendario de citas en " + home.toDisplayString().toStdString());
  return found;
}
