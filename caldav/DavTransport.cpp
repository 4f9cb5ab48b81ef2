// SPDX-License-Identifier: MIT
#include "caldav/DavTransport.h"

#include "caldav/DavXml.h"
#include "caldav/SyncError.h"

namespace {

// Turns the sync's listing, fetching and writing into WebDAV requests that client_ runs, and the
// answers back into plain structs. A listing goes from the cheapest way to the dearest: the
// changes since a token, a whole sync-collection, then a calendar-query. Resources are matched by
// ResourceKey, which also tells the collection's own entry from its events. A failed listing or
// fetch ends as SyncError, while a write reports its result item by item, so one refused event
// does not hide what became of the others.
constexpr std::size_t kMultigetBatch = 100;
const QByteArray kXml = "application/xml; charset=utf-8";

}  // namespace

// The collection's address doubles as the client's origin, so an event address on another host is
// refused.
DavTransport::DavTransport(const QUrl& collection, QString user, QString password,
                           QByteArray trustedCertificate, const std::atomic<bool>* stop)
    : collection_(collection),
      client_(collection, std::move(user), std::move(password), std::move(trustedCertificate),
              stop) {}

std::optional<ServerListing> DavTransport::ListByToken(
    const QString& token, const std::map<QString, ListedEvent>& known) {
  const DavRequest request{
      "REPORT", collection_, {{"Depth", "0"}, {"Content-Type", kXml}}, SyncCollection(token)};
  const DavReply reply = client_.Run(request);
  // 501 is a server without the report; any other failure of the server is the sync's.
  if (reply.status == 0 || reply.status == 401 || reply.status == 404 ||
      (reply.status >= 500 && reply.status != 501))
    throw SyncError(DescribeFailure(request, reply));
  // Any other refusal: the server has no sync-collection, or the token is no longer valid.
  if (reply.status != 207) return std::nullopt;
  const Multistatus answer = ReadMultistatus(reply.body, collection_);
  // Without a new token the next listing would have nothing to start from, so the caller goes on
  // to its next way.
  if (answer.syncToken.isEmpty()) return std::nullopt;
  ServerListing listing;
  listing.syncToken = answer.syncToken;
  // With a token the answer names just the changes, so they are laid over the known events: known
  // a and b, answer b 404 and c 200, gives a and c. Without one the answer is the whole list, and
  // starting from the known events would keep those the server no longer has.
  if (!token.isEmpty()) listing.events = known;
  const QString collectionKey = ResourceKey(collection_);
  for (const DavResponse& r : answer.responses) {
    const QString key = ResourceKey(r.url);
    if (key == collectionKey) continue;
    // Erasing a key that was not known does nothing. A status that is neither 404 nor a success
    // leaves the known entry as it was.
    if (r.status == 404)
      listing.events.erase(key);
    else if (r.status >= 200 && r.status < 300)
      listing.events[key] = {r.url, r.etag};
  }
  return listing;
}

ServerListing DavTransport::ListByQuery() {
  const DavRequest request{
      "REPORT", collection_, {{"Depth", "1"}, {"Content-Type", kXml}}, CalendarQueryEtags()};
  const DavReply reply = client_.Run(request);
  // This is the last way to list, so here a refusal is an error and not a reason to try another.
  if (reply.status != 207) throw SyncError(DescribeFailure(request, reply));
  const Multistatus answer = ReadMultistatus(reply.body, collection_);
  ServerListing listing;
  const QString collectionKey = ResourceKey(collection_);
  for (const DavResponse& r : answer.responses) {
    const QString key = ResourceKey(r.url);
    if (key != collectionKey && r.status >= 200 && r.status < 300)
      listing.events[key] = {r.url, r.etag};
  }
  return listing;
}

ServerListing DavTransport::List(const QString& syncToken,
                                 const std::map<QString, ListedEvent>& known) {
  // A refused token costs one more request: the second call, with an empty token, asks for
  // everything and ignores the known events.
  if (!syncToken.isEmpty())
    if (auto listing = ListByToken(syncToken, known)) return *listing;
  if (auto listing = ListByToken(QString(), known)) return *listing;
  return ListByQuery();
}

std::vector<FetchedEvent> DavTransport::Fetch(const std::vector<QUrl>& urls) {
  std::vector<DavRequest> requests;
  // 250 addresses make batches of 100, 100 and 50; an empty list makes no request.
  for (std::size_t i = 0; i < urls.size(); i += kMultigetBatch) {
    const std::vector<QUrl> batch(
        urls.begin() + static_cast<std::ptrdiff_t>(i),
        urls.begin() + static_cast<std::ptrdiff_t>(std::min(i + kMultigetBatch, urls.size())));
    requests.push_back(
        {"REPORT", collection_, {{"Depth", "1"}, {"Content-Type", kXml}}, CalendarMultiget(batch)});
  }
  const std::vector<DavReply> replies = client_.Run(requests, 4);
  std::vector<FetchedEvent> fetched;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    // Replies keep the requests' order, so the same index names the request that failed. One
    // failed batch discards the events already read from the others.
    if (replies[i].status != 207) throw SyncError(DescribeFailure(requests[i], replies[i]));
    const Multistatus answer = ReadMultistatus(replies[i].body, collection_);
    for (const DavResponse& r : answer.responses) {
      // An event deleted since the listing comes back without data and is left out. The result can
      // be shorter than urls, so match it by address, not by position.
      if (r.status < 200 || r.status >= 300 || r.calendarData.isEmpty()) continue;
      fetched.push_back({r.url, r.etag, r.calendarData});
    }
  }
  return fetched;
}

std::vector<WriteOutcome> DavTransport::Write(const std::vector<ServerWrite>& writes) {
  std::vector<DavRequest> requests;
  for (const ServerWrite& write : writes) {
    DavRequest request{
        write.kind == ServerWrite::Kind::Remove ? "DELETE" : "PUT", write.url, {}, write.body};
    // The condition makes the server answer 412 instead of overwriting: a creation fails if the
    // address is taken, a change if the etag is no longer the current one. A removal without an
    // etag is sent with no condition.
    if (write.kind == ServerWrite::Kind::Create)
      request.headers.push_back({"If-None-Match", "*"});
    else if (!write.etag.isEmpty())
      request.headers.push_back({"If-Match", write.etag});
    else if (write.kind == ServerWrite::Kind::Replace)  // a change, never a new event
      request.headers.push_back({"If-Match", "*"});
    if (write.kind != ServerWrite::Kind::Remove)
      request.headers.push_back({"Content-Type", "text/calendar; charset=utf-8"});
    requests.push_back(std::move(request));
  }
  const std::vector<DavReply> replies = client_.Run(requests);
  std::vector<WriteOutcome> outcomes(replies.size());
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const DavReply& reply = replies[i];
    WriteOutcome& outcome = outcomes[i];
    // A failed condition is a conflict and carries no failure text. Removing an event that is
    // already gone (404) counts as done, since the wanted state is reached.
    if (reply.status == 412)
      outcome.conflict = true;
    else if (reply.Ok() || (writes[i].kind == ServerWrite::Kind::Remove && reply.status == 404))
      outcome = {true, false, reply.etag, {}};
    else
      outcome.failure = DescribeFailure(requests[i], reply);
  }
  return outcomes;
}
