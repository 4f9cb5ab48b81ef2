// SPDX-License-Identifier: MIT
#include "caldav/SyncPlan.h"

#include <optional>
#include <set>

#include "book/AppointmentMerge.h"
#include "caldav/DavXml.h"
#include "icalendar/DiaryCalendar.h"

namespace {

bool ServerLostAll(const SyncInputs& in) {
  if (in.state.resources.empty()) return false;
  for (const auto& [key, resource] : in.state.resources)
    if (in.server.count(key)) return false;
  return true;
}

}  // namespace

SyncPlan PlanSync(const SyncInputs& in) {
  SyncPlan plan;
  plan.serverStartedOver = !in.force && ServerLostAll(in);

  // The three sides, upcoming lines only, as hashes for the merge; who holds each.
  std::vector<std::uint64_t> base, mine, theirs;
  std::vector<std::size_t> mineIndex;  // into the diary
  struct TheirLine {
    const QString* key;
    const ServerEvent* event;
    std::size_t line;
  };
  std::vector<TheirLine> theirLines;
  if (!plan.serverStartedOver)
    for (const auto& [key, resource] : in.state.resources)
      for (const SyncedLine& l : resource.lines)
        if (l.day >= in.today) base.push_back(l.hash);
  for (std::size_t i = 0; i < in.diary.size(); ++i) {
    const SyncedLine l = SyncedLineOf(in.diary[i]);
    if (l.day < in.today) continue;
    mine.push_back(l.hash);
    mineIndex.push_back(i);
  }
  std::map<QString, std::size_t> upcomingOf;  // each event's upcoming lines
  for (const auto& [key, event] : in.server) {
    for (std::size_t j = 0; j < event.lines.size(); ++j) {
      if (event.lines[j].day < in.today) continue;
      theirs.push_back(event.lines[j].hash);
      theirLines.push_back({&key, &event, j});
      ++upcomingOf[key];
    }
  }

  if (!in.force && !base.empty()) {
    // Every line the state knows gone from the diary at once (an emptied or replaced file) is
    // more likely an accident than a wish: the server's copies stay until the user says so.
    const std::multiset<std::uint64_t> held(mine.begin(), mine.end());
    const std::multiset<std::uint64_t> there(theirs.begin(), theirs.end());
    bool anyKept = false;
    std::size_t stillThere = 0;
    for (const std::uint64_t hash : base) {
      if (held.count(hash)) anyKept = true;
      if (there.count(hash)) ++stillThere;
    }
    if (!anyKept && stillThere > 0) {
      plan.heldBack = stillThere;
      return plan;
    }
  }

  const MergeChanges here = MergeAppointmentLines(base, mine, theirs);
  const MergeChanges there = MergeAppointmentLines(base, theirs, mine);

  // An event leaves the server when every upcoming line of it goes.
  std::map<QString, std::size_t> goingOf;
  for (const int i : there.dropped) ++goingOf[*theirLines[static_cast<std::size_t>(i)].key];
  for (const auto& [key, going] : goingOf)
    if (going == upcomingOf[key]) plan.removeOnServer.push_back(key);

  std::set<QString> taken;
  for (const auto& [key, event] : in.server) taken.insert(key);
  QString collectionPath = in.collection.path(QUrl::FullyDecoded);
  if (!collectionPath.endsWith(QLatin1Char('/'))) collectionPath += QLatin1Char('/');
  for (const int i : there.added) {
    const std::string& line = in.diary[mineIndex[static_cast<std::size_t>(i)]];
    // The UID of the line's first copy that the collection does not hold yet.
    for (std::size_t occurrence = 0;; ++occurrence) {
      const std::string uid = AppointmentUid(line, occurrence);
      QUrl url = in.collection;
      url.setPath(collectionPath + QString::fromStdString(uid) + QStringLiteral(".ics"),
                  QUrl::DecodedMode);
      const QString key = ResourceKey(url);
      if (taken.count(key)) continue;
      const std::optional<std::string> body = CalendarOfLine(line, occurrence, in.stamp);
      if (!body) break;
      taken.insert(key);
      plan.upload.push_back({key, url, line, QByteArray::fromStdString(*body)});
      break;
    }
  }

  for (const int i : here.dropped)
    plan.removeHere.push_back(mineIndex[static_cast<std::size_t>(i)]);
  for (const int i : here.added) {
    const TheirLine& t = theirLines[static_cast<std::size_t>(i)];
    // Only an event read in this sync can bring a line the base lacks.
    if (t.line < t.event->texts.size()) plan.addHere.push_back(t.event->texts[t.line]);
  }
  return plan;
}
