// SPDX-License-Identifier: MIT
#include "caldav/CalendarSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "book/AppointmentMerge.h"
#include "caldav/DavXml.h"
#include "caldav/SyncError.h"
#include "caldav/SyncPaths.h"
#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/DateTime.h"

namespace {

using namespace std::chrono;

// A 412 means another client changed the collection meanwhile: fetch, merge and try again, a
// few times, since that other client may be in the middle of a sync of its own.
constexpr int kAttempts = 4;
constexpr std::size_t kMultigetBatch = 100;
const QByteArray kXml = "application/xml; charset=utf-8";

std::int32_t NumberOfDay(year_month_day day) {
  return static_cast<int>(day.year()) * 10000 +
         static_cast<int>(static_cast<unsigned>(day.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(day.day()));
}

// A resource as the server holds it in this sync.
struct RemoteResource {
  QUrl url;
  QByteArray etag;
  // Read in this sync (new or changed): its lines' texts, in the order of lines.
  bool fetched = false;
  std::vector<SyncedLine> lines;
  std::vector<std::string> texts;
};

struct Listing {
  std::map<QString, std::pair<QUrl, QByteArray>> etags;  // key -> url, ETag
  QString syncToken;
};

class SyncRun {
 public:
  SyncRun(const SyncTarget& target, DiarySide& diary)
      : target_(target),
        diary_(diary),
        client_(target.collection, target.user, target.password, target.trustedCertificate,
                target.stop),
        today_(NumberOfDay(DateToYmd(Date()))),
        todayDays_(sys_days(DateToYmd(Date()))) {}

  // One round: throws SyncConflict on a 412, after keeping what did go through.
  SyncReport Once(SyncState& state);

 private:
  Listing List(const SyncState& state);
  std::optional<Listing> ListByToken(const QString& token, const SyncState& state);
  Listing ListByQuery();
  std::map<QString, RemoteResource> Fetch(const Listing& listing, const SyncState& state);
  QString TokenAfterOwnWrites(const SyncState& next);
  void Journal(const std::vector<std::string>& lines);

  const SyncTarget& target_;
  DiarySide& diary_;
  DavClient client_;
  std::int32_t today_;
  sys_days todayDays_;
};

std::optional<Listing> SyncRun::ListByToken(const QString& token, const SyncState& state) {
  const DavRequest request{"REPORT",
                           target_.collection,
                           {{"Depth", "0"}, {"Content-Type", kXml}},
                           SyncCollection(token)};
  const DavReply reply = client_.Run(request);
  // 501 is a server without the report; any other failure of the server is the sync's.
  if (reply.status == 0 || reply.status == 401 || reply.status == 404 ||
      (reply.status >= 500 && reply.status != 501))
    throw SyncError(DescribeFailure(request, reply));
  // Any other refusal: the server has no sync-collection, or the token is no longer valid.
  if (reply.status != 207) return std::nullopt;
  const Multistatus answer = ReadMultistatus(reply.body, target_.collection);
  if (answer.syncToken.isEmpty()) return std::nullopt;
  Listing listing;
  listing.syncToken = answer.syncToken;
  if (!token.isEmpty()) {
    for (const auto& [key, resource] : state.resources)
      listing.etags[key] = {resource.url, resource.etag};
  }
  const QString collectionKey = ResourceKey(target_.collection);
  for (const DavResponse& r : answer.responses) {
    const QString key = ResourceKey(r.url);
    if (key == collectionKey) continue;
    if (r.status == 404)
      listing.etags.erase(key);
    else if (r.status >= 200 && r.status < 300)
      listing.etags[key] = {r.url, r.etag};
  }
  return listing;
}

Listing SyncRun::ListByQuery() {
  const DavRequest request{
      "REPORT", target_.collection, {{"Depth", "1"}, {"Content-Type", kXml}}, CalendarQueryEtags()};
  const DavReply reply = client_.Run(request);
  if (reply.status != 207) throw SyncError(DescribeFailure(request, reply));
  const Multistatus answer = ReadMultistatus(reply.body, target_.collection);
  Listing listing;
  const QString collectionKey = ResourceKey(target_.collection);
  for (const DavResponse& r : answer.responses) {
    const QString key = ResourceKey(r.url);
    if (key != collectionKey && r.status >= 200 && r.status < 300)
      listing.etags[key] = {r.url, r.etag};
  }
  return listing;
}

Listing SyncRun::List(const SyncState& state) {
  if (!state.syncToken.isEmpty())
    if (auto listing = ListByToken(state.syncToken, state)) return *listing;
  if (auto listing = ListByToken(QString(), state)) return *listing;
  return ListByQuery();
}

std::map<QString, RemoteResource> SyncRun::Fetch(const Listing& listing, const SyncState& state) {
  std::map<QString, RemoteResource> remote;
  std::vector<QUrl> toFetch;
  for (const auto& [key, urlAndEtag] : listing.etags) {
    const auto& [url, etag] = urlAndEtag;
    const auto known = state.resources.find(key);
    if (known != state.resources.end() && !etag.isEmpty() && known->second.etag == etag) {
      remote[key] = {url, etag, false, known->second.lines, {}};
    } else {
      toFetch.push_back(url);
    }
  }
  std::vector<DavRequest> requests;
  for (std::size_t i = 0; i < toFetch.size(); i += kMultigetBatch) {
    const std::vector<QUrl> batch(toFetch.begin() + static_cast<std::ptrdiff_t>(i),
                                  toFetch.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                        i + kMultigetBatch, toFetch.size())));
    requests.push_back({"REPORT",
                        target_.collection,
                        {{"Depth", "1"}, {"Content-Type", kXml}},
                        CalendarMultiget(batch)});
  }
  const std::vector<DavReply> replies = client_.Run(requests, 4);
  for (std::size_t i = 0; i < replies.size(); ++i) {
    if (replies[i].status != 207) throw SyncError(DescribeFailure(requests[i], replies[i]));
    const Multistatus answer = ReadMultistatus(replies[i].body, target_.collection);
    for (const DavResponse& r : answer.responses) {
      if (r.status < 200 || r.status >= 300 || r.calendarData.isEmpty()) continue;
      RemoteResource resource{r.url, r.etag, true, {}, {}};
      try {
        const CalendarImport import =
            LinesOfCalendar(std::string_view(r.calendarData.constData(),
                                             static_cast<std::size_t>(r.calendarData.size())),
                            todayDays_);
        resource.texts = import.Lines();
      } catch (const CalendarError&) {
        // An event the diary cannot read gives no line, and stays on the server as it is.
      }
      for (const std::string& text : resource.texts) resource.lines.push_back(SyncedLineOf(text));
      remote[ResourceKey(r.url)] = std::move(resource);
    }
  }
  // A resource listed but not given (the server lost it between the two answers) is taken as
  // the state knew it, so none of its lines goes away on that account.
  for (const auto& [key, urlAndEtag] : listing.etags) {
    if (remote.count(key)) continue;
    const auto known = state.resources.find(key);
    if (known != state.resources.end())
      remote[key] = {known->second.url, known->second.etag, false, known->second.lines, {}};
  }
  return remote;
}

QString SyncRun::TokenAfterOwnWrites(const SyncState& next) {
  // The token was taken before this sync's own writes: the next sync would be told of each of
  // them again. When all that changed since is what this sync wrote, a newer token is as good.
  try {
    const std::optional<Listing> since = ListByToken(next.syncToken, next);
    if (!since || since->etags.size() != next.resources.size()) return next.syncToken;
    for (const auto& [key, urlAndEtag] : since->etags) {
      const auto known = next.resources.find(key);
      if (known == next.resources.end() || known->second.etag.isEmpty() ||
          known->second.etag != urlAndEtag.second)
        return next.syncToken;
    }
    return since->syncToken;
  } catch (const SyncError&) {
    return next.syncToken;
  }
}

void SyncRun::Journal(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const std::filesystem::path file =
      SyncStateFolder() / ("sync-" + DiaryKey(target_.diaryFolder) + ".removed");
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0)
    throw SyncError("no se puede escribir " + file.string() +
                    ": las citas que el servidor ya no tiene se quedan en el diario");
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "# %Y-%m-%d %H:%M:%S: el servidor ya no las tiene\r\n",
                &local);
  std::string text = stamp;
  for (const std::string& line : lines) text += line + "\r\n";
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!written || !synced)
    throw SyncError("no se puede escribir " + file.string() +
                    ": las citas que el servidor ya no tiene se quedan en el diario");
}

SyncReport SyncRun::Once(SyncState& state) {
  SyncReport report;
  const Listing listing = List(state);
  if (listing.etags.empty() && !state.resources.empty()) {
    // The collection holds none of what was synced: it was emptied or made anew. What the
    // diary holds goes up again rather than going away.
    state.resources.clear();
    report.serverStartedOver = true;
  }
  std::map<QString, RemoteResource> remote = Fetch(listing, state);
  const std::vector<std::string> ours = diary_.Lines();

  // The three sides, upcoming lines only, as hashes for the merge; who holds each.
  std::vector<std::uint64_t> base, mine, theirs;
  std::vector<std::size_t> mineIndex;  // into ours
  struct TheirLine {
    const QString* key;
    const RemoteResource* resource;
    std::size_t line;
  };
  std::vector<TheirLine> theirLines;
  for (const auto& [key, resource] : state.resources)
    for (const SyncedLine& l : resource.lines)
      if (l.day >= today_) base.push_back(l.hash);
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const SyncedLine l = SyncedLineOf(ours[i]);
    if (l.day < today_) continue;
    mine.push_back(l.hash);
    mineIndex.push_back(i);
  }
  std::map<QString, int> upcomingOf;  // each resource's upcoming lines
  for (const auto& [key, resource] : remote) {
    for (std::size_t j = 0; j < resource.lines.size(); ++j) {
      if (resource.lines[j].day < today_) continue;
      theirs.push_back(resource.lines[j].hash);
      theirLines.push_back({&key, &resource, j});
      ++upcomingOf[key];
    }
  }
  const MergeChanges here = MergeAppointmentLines(base, mine, theirs);
  const MergeChanges there = MergeAppointmentLines(base, theirs, mine);

  // The server's part first: each resource whose every upcoming line goes, and a new resource
  // for each line that comes.
  std::map<QString, int> goingOf;
  for (const int i : there.dropped) ++goingOf[*theirLines[static_cast<std::size_t>(i)].key];
  std::vector<DavRequest> requests;
  struct Step {
    bool put;
    QString key;
    std::string line;
  };
  std::vector<Step> steps;
  for (const auto& [key, going] : goingOf) {
    if (going < upcomingOf[key]) continue;
    const RemoteResource& resource = remote.at(key);
    DavRequest request{"DELETE", resource.url, {}, {}};
    if (!resource.etag.isEmpty()) request.headers.push_back({"If-Match", resource.etag});
    requests.push_back(std::move(request));
    steps.push_back({false, key, {}});
  }
  std::set<QString> taken;
  for (const auto& [key, urlAndEtag] : listing.etags) taken.insert(key);
  const auto stamp = floor<seconds>(system_clock::now());
  QString collectionPath = target_.collection.path(QUrl::FullyDecoded);
  if (!collectionPath.endsWith(QLatin1Char('/'))) collectionPath += QLatin1Char('/');
  for (const int i : there.added) {
    const std::string& line = ours[mineIndex[static_cast<std::size_t>(i)]];
    // The UID of the line's first copy that the collection does not hold yet.
    for (std::size_t occurrence = 0;; ++occurrence) {
      const std::string uid = AppointmentUid(line, occurrence);
      QUrl url = target_.collection;
      url.setPath(collectionPath + QString::fromStdString(uid) + QStringLiteral(".ics"),
                  QUrl::DecodedMode);
      const QString key = ResourceKey(url);
      if (taken.count(key)) continue;
      const std::optional<std::string> body = CalendarOfLine(line, occurrence, stamp);
      if (!body) break;
      taken.insert(key);
      requests.push_back(
          {"PUT",
           url,
           {{"If-None-Match", "*"}, {"Content-Type", "text/calendar; charset=utf-8"}},
           QByteArray::fromStdString(*body)});
      steps.push_back({true, key, line});
      break;
    }
  }

  const std::vector<DavReply> replies = client_.Run(requests);
  // What went through is kept in the state at once, whatever happens next: the server holds
  // it, and so does the diary.
  bool conflict = false;
  std::optional<std::string> failure;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const DavReply& reply = replies[i];
    const Step& step = steps[i];
    if (reply.status == 412) {
      conflict = true;
    } else if (step.put && reply.Ok()) {
      state.resources[step.key] = {requests[i].url, reply.etag, {SyncedLineOf(step.line)}};
      ++report.sent;
    } else if (!step.put && (reply.Ok() || reply.status == 404)) {
      state.resources.erase(step.key);
      ++report.removedOnServer;
    } else if (!failure) {
      failure = DescribeFailure(requests[i], reply);
    }
  }
  if (failure || conflict) SaveSyncState(target_.diaryFolder, state);
  if (failure) throw SyncError(*failure);
  if (conflict) throw SyncConflict("el servidor cambió mientras se sincronizaba");

  // Then the diary's part, through its own write.
  std::vector<std::size_t> removed;
  std::vector<std::string> removedLines, added;
  for (const int i : here.dropped) {
    removed.push_back(mineIndex[static_cast<std::size_t>(i)]);
    removedLines.push_back(ours[removed.back()]);
  }
  for (const int i : here.added) {
    const TheirLine& t = theirLines[static_cast<std::size_t>(i)];
    // Only a resource read in this sync can bring a line the base lacks.
    if (t.line < t.resource->texts.size()) added.push_back(t.resource->texts[t.line]);
  }
  if (!removed.empty() || !added.empty()) {
    Journal(removedLines);
    diary_.Change(removed, added);
  }
  report.received = static_cast<int>(added.size());
  report.removedHere = static_cast<int>(removed.size());

  // Both sides are in step: the state is now what the server holds.
  SyncState next;
  next.collectionUrl = state.collectionUrl;
  next.syncToken = listing.syncToken;
  for (const auto& [key, resource] : remote)
    if (!goingOf.count(key) || goingOf[key] < upcomingOf[key])
      next.resources[key] = {resource.url, resource.etag, resource.lines};
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].put) next.resources[steps[i].key] = state.resources[steps[i].key];
  if (!steps.empty() && !next.syncToken.isEmpty()) next.syncToken = TokenAfterOwnWrites(next);
  SaveSyncState(target_.diaryFolder, next);
  state = std::move(next);
  return report;
}

}  // namespace

SyncReport SyncCalendar(const SyncTarget& target, DiarySide& diary) {
  SyncState state = LoadSyncState(target.diaryFolder, target.collection.toString());
  SyncRun run(target, diary);
  SyncReport total;
  for (int attempt = 1;; ++attempt) {
    try {
      const SyncReport report = run.Once(state);
      total.sent += report.sent;
      total.removedOnServer += report.removedOnServer;
      total.received += report.received;
      total.removedHere += report.removedHere;
      total.serverStartedOver = total.serverStartedOver || report.serverStartedOver;
      return total;
    } catch (const SyncConflict&) {
      if (attempt == kAttempts)
        throw SyncError("el servidor cambia sin parar (412 en cada intento): pruebe más tarde");
      // The state on disk holds what went through; the next round starts from it.
      state = LoadSyncState(target.diaryFolder, target.collection.toString());
    }
  }
}

std::string DescribeReport(const SyncReport& report) {
  std::string text = "Sincronizado: " + std::to_string(report.sent) + " enviadas, " +
                     std::to_string(report.received) + " recibidas, " +
                     std::to_string(report.removedHere) + " quitadas del diario, " +
                     std::to_string(report.removedOnServer) + " quitadas del servidor.";
  if (report.serverStartedOver)
    text += " El calendario del servidor estaba vacío: se enviaron de nuevo las citas.";
  return text;
}
