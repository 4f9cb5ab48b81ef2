// SPDX-License-Identifier: MIT
#include "caldav/SyncPlan.h"

#include <algorithm>
#include <optional>
#include <set>

#include "book/AppointmentMerge.h"
#include "caldav/DavXml.h"
#include "caldav/EventPatch.h"
#include "icalendar/DiaryCalendar.h"

namespace {

bool ServerLostAll(const SyncInputs& in) {
  if (in.state.resources.empty()) return false;
  for (const auto& [key, resource] : in.state.resources)
    if (in.server.count(key)) return false;
  return true;
}

std::chrono::sys_days DayOfNumber(std::int32_t number) {
  using namespace std::chrono;
  return sys_days(year(number / 10000) / month(static_cast<unsigned>(number / 100 % 100)) /
                  day(static_cast<unsigned>(number % 100)));
}

// The text of an event's line, by its hash: from this sync's reading, else from its calendar.
std::optional<std::string> TextOf(const ServerEvent& event, const SyncedLine& line,
                                  std::chrono::sys_days today) {
  std::vector<std::string> texts = event.texts;
  if (!event.fetched && !event.calendarData.isEmpty()) {
    try {
      texts = LinesOfCalendar(std::string_view(event.calendarData.constData(),
                                               static_cast<std::size_t>(event.calendarData.size())),
                              today)
                  .Lines();
    } catch (const CalendarError&) {
      return std::nullopt;
    }
  }
  for (const std::string& text : texts)
    if (SyncedLineOf(text) == line) return text;
  return std::nullopt;
}

// A line's day, and its text without the "HH:MM " a timed event's line begins with.
std::pair<std::string_view, std::string_view> DayAndWords(std::string_view line) {
  const std::string_view day = line.substr(0, std::min<std::size_t>(10, line.size()));
  std::string_view words = line.size() > 11 ? line.substr(11) : std::string_view();
  if (words.size() >= 6 && words[2] == ':' && words[5] == ' ') words.remove_prefix(6);
  return {day, words};
}

bool LooksEdited(std::string_view before, std::string_view after) {
  const auto [dayBefore, wordsBefore] = DayAndWords(before);
  const auto [dayAfter, wordsAfter] = DayAndWords(after);
  return dayBefore == dayAfter || wordsBefore == wordsAfter;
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
    // The one synced line edited is no emptied diary.
    if (!anyKept && stillThere > 0 && (mine.empty() || base.size() > 1)) {
      plan.heldBack = stillThere;
      return plan;
    }
  }

  const MergeChanges here = MergeAppointmentLines(base, mine, theirs);
  const MergeChanges there = MergeAppointmentLines(base, theirs, mine);

  const std::chrono::sys_days today = DayOfNumber(in.today);
  // An event leaves the server when every upcoming line of it goes; a recurring one that loses
  // only some has them excluded.
  std::map<QString, std::vector<const TheirLine*>> goingOf;
  for (const int i : there.dropped)
    goingOf[*theirLines[static_cast<std::size_t>(i)].key].push_back(
        &theirLines[static_cast<std::size_t>(i)]);
  std::map<QString, std::string> editable;  // one-line events going whole: the line's text
  for (const auto& [key, going] : goingOf) {
    const ServerEvent& event = in.server.at(key);
    if (going.size() == upcomingOf[key]) {
      plan.removeOnServer.push_back(key);
      if (going.size() == 1 && !event.calendarData.isEmpty() &&
          !IsRecurringCalendar(event.calendarData))
        if (auto text = TextOf(event, event.lines[going.front()->line], today))
          editable[key] = std::move(*text);
      continue;
    }
    if (event.calendarData.isEmpty() || !IsRecurringCalendar(event.calendarData)) continue;
    std::vector<std::string> texts;
    for (const TheirLine* t : going)
      if (auto text = TextOf(event, event.lines[t->line], today)) texts.push_back(*text);
    if (texts.size() != going.size()) continue;
    const std::string_view data(event.calendarData.constData(),
                                static_cast<std::size_t>(event.calendarData.size()));
    if (auto patched = WithOccurrencesExcluded(data, texts, today))
      plan.replace.push_back({key, event.url, event.etag, QByteArray::fromStdString(*patched),
                              LinesOfCalendar(*patched, today).Lines()});
  }

  // A line edited in the diary: the one event that went and the one line that came on its day,
  // or with its words. Anything less clear is a removal and an addition.
  std::set<int> editedLines;  // indices into there.added
  for (const auto& [key, oldText] : editable) {
    std::vector<std::size_t> matches;
    for (std::size_t a = 0; a < there.added.size(); ++a)
      if (LooksEdited(oldText, in.diary[mineIndex[static_cast<std::size_t>(there.added[a])]]))
        matches.push_back(a);
    if (matches.size() != 1 || editedLines.count(static_cast<int>(matches.front()))) continue;
    const std::string& newText =
        in.diary[mineIndex[static_cast<std::size_t>(there.added[matches.front()])]];
    std::size_t others = 0;
    for (const auto& [otherKey, otherText] : editable)
      if (LooksEdited(otherText, newText)) ++others;
    if (others != 1) continue;
    const ServerEvent& event = in.server.at(key);
    const std::string_view data(event.calendarData.constData(),
                                static_cast<std::size_t>(event.calendarData.size()));
    const auto patched = WithLineEdited(data, oldText, newText, today);
    if (!patched) continue;
    editedLines.insert(static_cast<int>(matches.front()));
    plan.removeOnServer.erase(
        std::find(plan.removeOnServer.begin(), plan.removeOnServer.end(), key));
    plan.replace.push_back(
        {key, event.url, event.etag, QByteArray::fromStdString(*patched), {newText}});
  }

  std::set<QString> taken;
  for (const auto& [key, event] : in.server) taken.insert(key);
  QString collectionPath = in.collection.path(QUrl::FullyDecoded);
  if (!collectionPath.endsWith(QLatin1Char('/'))) collectionPath += QLatin1Char('/');
  for (std::size_t a = 0; a < there.added.size(); ++a) {
    if (editedLines.count(static_cast<int>(a))) continue;
    const std::string& line = in.diary[mineIndex[static_cast<std::size_t>(there.added[a])]];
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
