// SPDX-License-Identifier: MIT
#include "caldav/CalendarDiscovery.h"

#include <optional>

#include "caldav/DavXml.h"
#include "caldav/SyncError.h"

namespace {

// Goes from the given address to a home collection, through a principal when the address names no
// home, and lists the calendars among the home's direct members; it stops early when the address
// is itself a calendar. Each step is a PROPFIND whose parsed answer supplies the next URL, and a
// link the server leaves out is replaced by the URL already in hand. Collection URLs are given a
// trailing slash so that they compare alike. Only the first step passes a refused reply out
// through refusal; later steps report failure by SyncError alone.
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
  // Copied out before the throw below, because the exception is built from a line of text and the
  // caller needs the certificate details or the 401 itself.
  if ((reply.certificateRefused || reply.status == 401) && refusal) *refusal = reply;
  if (reply.status != 207) throw SyncError(DescribeFailure(request, reply));
  return ReadMultistatus(reply.body, url);
}

// When no entry has the URL asked for, the first entry stands in, so null means an answer with no
// entries. The pointer goes into answer and must not outlive it.
const DavResponse* Itself(const Multistatus& answer, const QUrl& url) {
  for (const DavResponse& r : answer.responses)
    if (ResourceKey(AsCollection(r.url)) == ResourceKey(AsCollection(url))) return &r;
  return answer.responses.empty() ? nullptr : &answer.responses.front();
}

// A server's own address (no path): its CalDAV service is where /.well-known/caldav leads
// (RFC 6764), as phones look for it; a server without one is asked at its root.
std::optional<Multistatus> WellKnown(DavClient& client, const QUrl& server, DavReply* refusal) {
  QUrl wellKnown = server;
  wellKnown.setPath(QStringLiteral("/.well-known/caldav"));
  const DavRequest request{"PROPFIND",
                           wellKnown,
                           {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}},
                           PropfindDiscovery(),
                           false};
  DavReply reply = client.Run(request);
  // Where it leads is asked with a PROPFIND of its own: Qt would follow a 301 or 302 as a GET.
  if (reply.status >= 300 && reply.status < 400 && reply.location.isValid()) {
    wellKnown = reply.location;
    // A redirect to another origin ends the search and does not fall back to the root. The field
    // is filled here because a 3xx returned as a plain status leaves it empty, and DescribeFailure
    // tests it before the status.
    if (!SameOrigin(wellKnown, server)) {
      reply.refusedRedirect = wellKnown;
      throw SyncError(DescribeFailure(request, reply));
    }
    reply = client.Run({request.method, wellKnown, request.headers, request.body});
  }
  if ((reply.certificateRefused || reply.status == 401) && refusal) *refusal = reply;
  // What would fail at the root as well fails here, with its own line.
  if (reply.status == 0 || reply.status == 401 || reply.status == 403)
    throw SyncError(DescribeFailure(request, reply));
  // Another status, such as 404, counts as no well-known service, and so does an unreadable 207
  // below: the caller then asks the root.
  if (reply.status != 207) return std::nullopt;
  try {
    return ReadMultistatus(reply.body, wellKnown);
  } catch (const SyncError&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<FoundCalendar> FindCalendars(DavClient& client, const QUrl& address,
                                         DavReply* refusal) {
  QUrl start = AsCollection(address);
  std::optional<Multistatus> led;
  if (start.path() == QLatin1String("/")) led = WellKnown(client, start, refusal);
  const Multistatus first = led ? *led : Propfind(client, start, "0", refusal);
  // From here on the start is the resource the well-known address led to, so Itself looks for that
  // one and not for the root.
  if (led && !first.responses.empty()) start = AsCollection(first.responses.front().url);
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
    // Last resort: a principal that names no home set is searched as if it were the home.
    home = p && !p->calendarHome.isEmpty() ? p->calendarHome : principal;
  }
  home = AsCollection(home);
  std::vector<FoundCalendar> found;
  // Depth 1 takes in the home and its direct members, so a calendar nested deeper is not found.
  const Multistatus members = Propfind(client, home, "1", nullptr);
  for (const DavResponse& r : members.responses)
    if (r.isCalendar && r.holdsEvents) found.push_back({AsCollection(r.url), r.displayName});
  if (found.empty())
    throw SyncError("no hay ningún calendario de citas en " + home.toDisplayString().toStdString());
  return found;
}
