// SPDX-License-Identifier: MIT
#include "caldav/CalendarSync.h"

#include <chrono>
#include <map>
#include <optional>

#include "caldav/DavTransport.h"
#include "caldav/DavXml.h"
#include "caldav/SyncError.h"
#include "caldav/SyncJournal.h"
#include "caldav/SyncPlan.h"
#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/DateTime.h"

namespace {

using namespace std::chrono;

// A 412 means another client changed the collection meanwhile: fetch, merge and try again, a
// few times, since that other client may be in the middle of a sync of its own.
constexpr int kAttempts = 4;

// The UIDs of the diary's own events end so (the export's fixed domain part).
constexpr std::string_view kOwnUidEnd = "@mitarvel.example.org";

// Whether the state keeps an event's calendar: a recurring one, to expand it again each day;
// another client's, to change it in place. The diary's own are made again from their lines.
bool KeepsItsCalendar(const QByteArray& data) {
  if (data.isEmpty()) return false;
  if (IsRecurringCalendar(data)) return true;
  for (QByteArray line : data.split('\n')) {
    line = line.trimmed();
    if (line.toUpper().startsWith("UID:"))
      return !line.endsWith(QByteArray(kOwnUidEnd.data(), kOwnUidEnd.size()));
  }
  return true;
}

std::map<QString, ListedEvent> Known(const SyncState& state) {
  std::map<QString, ListedEvent> known;
  for (const auto& [key, resource] : state.resources) known[key] = {resource.url, resource.etag};
  return known;
}

class SyncRun {
 public:
  SyncRun(const SyncTarget& target, DiarySide& diary, SyncTransport& server)
      : target_(target),
        diary_(diary),
        server_(server),
        today_(DayNumber(DateToYmd(Date()))),
        todayDays_(sys_days(DateToYmd(Date()))) {}

  // One round: throws SyncConflict on a 412, after keeping what did go through.
  SyncReport Once(SyncState& state);

 private:
  std::map<QString, ServerEvent> Read(const ServerListing& listing, const SyncState& state);
  ServerEvent Expanded(FetchedEvent fetched) const;
  void JournalServerRemovals(const SyncPlan& plan, const std::map<QString, ServerEvent>& events);
  void ApplyOnServer(const SyncPlan& plan, const std::map<QString, ServerEvent>& events,
                     SyncState& state, SyncReport& report);
  void ApplyHere(const SyncPlan& plan, const std::vector<std::string>& ours, SyncReport& report);
  QString TokenAfterOwnWrites(const SyncState& next);

  const SyncTarget& target_;
  DiarySide& diary_;
  SyncTransport& server_;
  std::int32_t today_;
  sys_days todayDays_;
};

ServerEvent SyncRun::Expanded(FetchedEvent fetched) const {
  ServerEvent event{fetched.url, fetched.etag, true, {}, {}, std::move(fetched.calendarData)};
  try {
    const CalendarImport import =
        LinesOfCalendar(std::string_view(event.calendarData.constData(),
                                         static_cast<std::size_t>(event.calendarData.size())),
                        todayDays_);
    event.texts = import.Lines();
  } catch (const CalendarError&) {
    // An event the diary cannot read gives no line, and stays on the server as it is.
  }
  for (const std::string& text : event.texts) event.lines.push_back(SyncedLineOf(text));
  return event;
}

std::map<QString, ServerEvent> SyncRun::Read(const ServerListing& listing, const SyncState& state) {
  std::map<QString, ServerEvent> events;
  std::vector<QUrl> toFetch;
  for (const auto& [key, listed] : listing.events) {
    const auto known = state.resources.find(key);
    if (known != state.resources.end() && !listed.etag.isEmpty() &&
        known->second.etag == listed.etag) {
      if (!IsRecurringCalendar(known->second.master))
        events[key] = {listed.url,          listed.etag, false,
                       known->second.lines, {},          known->second.master};
      else  // unchanged, but its days go on: expanded again from today
        events[key] = Expanded({listed.url, listed.etag, known->second.master});
    } else {
      toFetch.push_back(listed.url);
    }
  }
  for (FetchedEvent& fetched : server_.Fetch(toFetch)) {
    ServerEvent event = Expanded(std::move(fetched));
    events[ResourceKey(event.url)] = std::move(event);
  }
  // A resource listed but not given (the server lost it between the two answers) is taken as
  // the state knew it, so none of its lines goes away on that account.
  for (const auto& [key, listed] : listing.events) {
    if (events.count(key)) continue;
    const auto known = state.resources.find(key);
    if (known != state.resources.end())
      events[key] = {known->second.url, known->second.etag, false, known->second.lines, {}, {}};
  }
  return events;
}

void SyncRun::JournalServerRemovals(const SyncPlan& plan,
                                    const std::map<QString, ServerEvent>& events) {
  std::vector<QByteArray> calendars;
  std::vector<QUrl> unread;
  for (const QString& key : plan.removeOnServer) {
    const ServerEvent& event = events.at(key);
    if (event.fetched)
      calendars.push_back(event.calendarData);
    else
      unread.push_back(event.url);
  }
  for (const FetchedEvent& fetched : server_.Fetch(unread))
    calendars.push_back(fetched.calendarData);
  JournalRemovedEvents(target_.diaryFolder, calendars);
}

// The plan's writes in its order: the removals, the uploads, the replacements.
std::vector<ServerWrite> WritesOf(const SyncPlan& plan,
                                  const std::map<QString, ServerEvent>& events) {
  std::vector<ServerWrite> writes;
  for (const QString& key : plan.removeOnServer) {
    const ServerEvent& event = events.at(key);
    writes.push_back({ServerWrite::Kind::Remove, event.url, event.etag, {}});
  }
  for (const PlannedUpload& upload : plan.upload)
    writes.push_back({ServerWrite::Kind::Create, upload.url, {}, upload.body});
  for (const PlannedReplace& r : plan.replace)
    writes.push_back({ServerWrite::Kind::Replace, r.url, r.etag, r.body});
  return writes;
}

struct WritesLeftUndone {
  bool conflict = false;
  std::optional<std::string> failure;  // the first write's that failed
};

// What went through is kept in the state at once, whatever happens next: the server holds it,
// and so does the diary. The outcomes are those of WritesOf(plan), in its order.
WritesLeftUndone KeepWhatWentThrough(const SyncPlan& plan,
                                     const std::vector<WriteOutcome>& outcomes, SyncState& state,
                                     SyncReport& report) {
  WritesLeftUndone undone;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const WriteOutcome& outcome = outcomes[i];
    const bool removal = i < plan.removeOnServer.size();
    const bool replace = i >= plan.removeOnServer.size() + plan.upload.size();
    if (outcome.conflict) {
      undone.conflict = true;
    } else if (!outcome.done) {
      if (!undone.failure) undone.failure = outcome.failure;
    } else if (replace) {
      const PlannedReplace& r = plan.replace[i - plan.removeOnServer.size() - plan.upload.size()];
      std::vector<SyncedLine> lines;
      for (const std::string& line : r.lines) lines.push_back(SyncedLineOf(line));
      state.resources[r.key] = {r.url, outcome.etag, std::move(lines), r.body};
      ++report.changedOnServer;
    } else if (removal) {
      state.resources.erase(plan.removeOnServer[i]);
      ++report.removedOnServer;
    } else {
      const PlannedUpload& upload = plan.upload[i - plan.removeOnServer.size()];
      state.resources[upload.key] = {upload.url, outcome.etag, {SyncedLineOf(upload.line)}, {}};
      ++report.sent;
    }
  }
  return undone;
}

void SyncRun::ApplyOnServer(const SyncPlan& plan, const std::map<QString, ServerEvent>& events,
                            SyncState& state, SyncReport& report) {
  if (!plan.removeOnServer.empty()) JournalServerRemovals(plan, events);
  const std::vector<WriteOutcome> outcomes = server_.Write(WritesOf(plan, events));
  const auto [conflict, failure] = KeepWhatWentThrough(plan, outcomes, state, report);
  if (failure || conflict) SaveSyncState(target_.diaryFolder, state);
  if (failure) throw SyncError(*failure);
  if (conflict) throw SyncConflict("el servidor cambió mientras se sincronizaba");
}

void SyncRun::ApplyHere(const SyncPlan& plan, const std::vector<std::string>& ours,
                        SyncReport& report) {
  if (!plan.removeHere.empty() || !plan.addHere.empty()) {
    std::vector<std::string> removedLines;
    for (const std::size_t i : plan.removeHere) removedLines.push_back(ours[i]);
    JournalRemovedLines(target_.diaryFolder, removedLines);
    diary_.Change(plan.removeHere, plan.addHere);
  }
  report.received = static_cast<int>(plan.addHere.size());
  report.removedHere = static_cast<int>(plan.removeHere.size());
}

QString SyncRun::TokenAfterOwnWrites(const SyncState& next) {
  // The token was taken before this sync's own writes: the next sync would be told of each of
  // them again. When all that changed since is what this sync wrote, a newer token is as good.
  try {
    const ServerListing since = server_.List(next.syncToken, Known(next));
    if (since.syncToken.isEmpty() || since.events.size() != next.resources.size())
      return next.syncToken;
    for (const auto& [key, listed] : since.events) {
      const auto known = next.resources.find(key);
      if (known == next.resources.end() || known->second.etag.isEmpty() ||
          known->second.etag != listed.etag)
        return next.syncToken;
    }
    return since.syncToken;
  } catch (const SyncError&) {
    return next.syncToken;
  }
}

// Both sides are in step: the state is now what the server holds, the events read at the start
// with what this sync wrote (kept in state as it went through) in place of what it replaced.
SyncState StateInStep(const SyncState& state, const QString& syncToken,
                      const std::map<QString, ServerEvent>& events, const SyncPlan& plan) {
  const auto written = [&state](const QString& key) {
    const auto found = state.resources.find(key);
    return found == state.resources.end() ? SyncedResource{} : found->second;
  };
  SyncState next;
  next.collectionUrl = state.collectionUrl;
  next.syncToken = syncToken;
  for (const auto& [key, event] : events)
    next.resources[key] = {
        event.url, event.etag, event.lines,
        KeepsItsCalendar(event.calendarData) ? event.calendarData : QByteArray()};
  for (const QString& key : plan.removeOnServer) next.resources.erase(key);
  for (const PlannedUpload& upload : plan.upload) next.resources[upload.key] = written(upload.key);
  for (const PlannedReplace& r : plan.replace) next.resources[r.key] = written(r.key);
  return next;
}

std::string HeldText(std::size_t count) {
  return "el diario ya no tiene ninguna de las citas sincronizadas, y el servidor aún tiene " +
         std::to_string(count) +
         ": no se ha quitado nada del servidor (si de verdad quiere quitarlas también de allí, "
         "sincronice con --sync --force)";
}

SyncReport SyncRun::Once(SyncState& state) {
  const ServerListing listing = server_.List(state.syncToken, Known(state));
  const std::map<QString, ServerEvent> events = Read(listing, state);
  const std::vector<std::string> ours = diary_.Lines();
  const SyncPlan plan = PlanSync({state, events, ours, today_, target_.collection,
                                  floor<seconds>(system_clock::now()), target_.force});
  if (plan.heldBack > 0) throw SyncHeld(HeldText(plan.heldBack), plan.heldBack);

  SyncReport report;
  report.serverStartedOver = plan.serverStartedOver;
  // The collection holds none of what was synced: what the state knew says nothing of it.
  if (plan.serverStartedOver) state.resources.clear();
  ApplyOnServer(plan, events, state, report);
  ApplyHere(plan, ours, report);

  SyncState next = StateInStep(state, listing.syncToken, events, plan);
  const bool wrote = !plan.removeOnServer.empty() || !plan.upload.empty() || !plan.replace.empty();
  if (wrote && !next.syncToken.isEmpty()) next.syncToken = TokenAfterOwnWrites(next);
  SaveSyncState(target_.diaryFolder, next);
  state = std::move(next);
  return report;
}

}  // namespace

SyncReport SyncCalendar(const SyncTarget& target, DiarySide& diary, SyncTransport& server) {
  SyncState state = LoadSyncState(target.diaryFolder, target.collection.toString());
  SyncRun run(target, diary, server);
  for (int attempt = 1;; ++attempt) {
    try {
      return run.Once(state);
    } catch (const SyncConflict&) {
      if (attempt == kAttempts)
        throw SyncError("el servidor cambia sin parar (412 en cada intento): pruebe más tarde");
      // The state on disk holds what went through; the next round starts from it.
      state = LoadSyncState(target.diaryFolder, target.collection.toString());
    }
  }
}

SyncReport SyncCalendar(const SyncTarget& target, DiarySide& diary) {
  DavTransport server(target.collection, target.user, target.password, target.trustedCertificate,
                      target.stop);
  return SyncCalendar(target, diary, server);
}

std::string DescribeReport(const SyncReport& report) {
  std::string text = "Sincronizado: " + std::to_string(report.sent) + " enviadas, " +
                     std::to_string(report.received) + " recibidas, " +
                     std::to_string(report.removedHere) + " quitadas del diario, " +
                     std::to_string(report.removedOnServer) + " quitadas del servidor.";
  if (report.changedOnServer > 0)
    text.append(" ")
        .append(std::to_string(report.changedOnServer))
        .append(" cambiadas en el servidor.");
  if (report.serverStartedOver)
    text += " El calendario del servidor estaba vacío: se enviaron de nuevo las citas.";
  return text;
}
