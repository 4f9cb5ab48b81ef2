// SPDX-License-Identifier: MIT
#include "caldav/SyncPlan.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_set>

#include "book/AppointmentMerge.h"
#include "caldav/DavXml.h"
#include "caldav/EventPatch.h"
#include "icalendar/DiaryCalendar.h"
#include "platform/runtime/DateTime.h"

namespace {

bool ServerLostAll(const SyncInputs& in) {
  if (in.state.resources.empty()) return false;
  for (const auto& [key, resource] : in.state.resources)
    if (in.server.count(key)) return false;
  return true;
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

// The plan's steps, each on the three sides worked out once.
class Planner {
 public:
  explicit Planner(const SyncInputs& in)
      : in_(in), today_(std::chrono::sys_days(DayOfNumber(in.today))) {}

  SyncPlan Plan() {
    plan_.serverStartedOver = !in_.force && ServerLostAll(in_);
    GatherSides();
    if (!in_.force && DiaryLostAll()) return std::move(plan_);
    here_ = MergeAppointmentLines(base_, mine_, theirs_);
    there_ = MergeAppointmentLines(base_, theirs_, mine_);
    PlanServerRemovals();
    PlanEdits();
    PlanUploads();
    PlanHere();
    return std::move(plan_);
  }

 private:
  struct TheirLine {
    const QString* key;
    const ServerEvent* event;
    std::size_t line;
  };

  const std::string& AddedLine(std::size_t a) const {
    return in_.diary[mineIndex_[static_cast<std::size_t>(there_.added[a])]];
  }

  // The three sides, upcoming lines only, as hashes for the merge; who holds each.
  void GatherSides() {
    if (!plan_.serverStartedOver)
      for (const auto& [key, resource] : in_.state.resources)
        for (const SyncedLine& l : resource.lines)
          if (l.day >= in_.today) base_.push_back(l.hash);
    for (std::size_t i = 0; i < in_.diary.size(); ++i) {
      const SyncedLine l = SyncedLineOf(in_.diary[i]);
      if (l.day < in_.today) continue;
      mine_.push_back(l.hash);
      mineIndex_.push_back(i);
    }
    for (const auto& [key, event] : in_.server) {
      for (std::size_t j = 0; j < event.lines.size(); ++j) {
        if (event.lines[j].day < in_.today) continue;
        theirs_.push_back(event.lines[j].hash);
        theirLines_.push_back({&key, &event, j});
      }
    }
  }

  // Every line the state knows gone from the diary at once (an emptied or replaced file) is
  // more likely an accident than a wish: the server's copies stay until the user says so.
  bool DiaryLostAll() {
    if (base_.empty()) return false;
    // The one synced line edited is no emptied diary.
    if (!mine_.empty() && base_.size() == 1) return false;
    const std::unordered_set<std::uint64_t> held(mine_.begin(), mine_.end());
    for (const std::uint64_t hash : base_)
      if (held.count(hash)) return false;
    const std::unordered_set<std::uint64_t> there(theirs_.begin(), theirs_.end());
    std::size_t stillThere = 0;
    for (const std::uint64_t hash : base_) stillThere += there.count(hash);
    if (stillThere == 0) return false;
    plan_.heldBack = stillThere;
    return true;
  }

  // An event leaves the server when every upcoming line of it goes; a recurring one that loses
  // only some has them excluded.
  void PlanServerRemovals() {
    std::map<QString, std::vector<const TheirLine*>> goingOf;
    for (const int i : there_.dropped) {
      const TheirLine& t = theirLines_[static_cast<std::size_t>(i)];
      goingOf[*t.key].push_back(&t);
    }
    for (const auto& [key, going] : goingOf) {
      const ServerEvent& event = in_.server.at(key);
      const auto upcoming = static_cast<std::size_t>(
          std::count_if(event.lines.begin(), event.lines.end(),
                        [this](const SyncedLine& l) { return l.day >= in_.today; }));
      if (going.size() == upcoming) {
        plan_.removeOnServer.push_back(key);
        if (going.size() == 1 && !event.calendarData.isEmpty() &&
            !IsRecurringCalendar(event.calendarData))
          if (auto text = TextOf(event, event.lines[going.front()->line], today_))
            editable_[key] = std::move(*text);
        continue;
      }
      if (event.calendarData.isEmpty() || !IsRecurringCalendar(event.calendarData)) continue;
      std::vector<std::string> texts;
      for (const TheirLine* t : going)
        if (auto text = TextOf(event, event.lines[t->line], today_)) texts.push_back(*text);
      if (texts.size() != going.size()) continue;
      if (auto patched = WithOccurrencesExcluded(DataOf(event), texts, today_))
        plan_.replace.push_back({key, event.url, event.etag, QByteArray::fromStdString(*patched),
                                 LinesOfCalendar(*patched, today_).Lines()});
    }
  }

  // A line edited in the diary: the one event that went and the one line that came on its day,
  // or with its words. Anything less clear is a removal and an addition.
  void PlanEdits() {
    for (const auto& [key, oldText] : editable_) {
      std::vector<std::size_t> matches;
      for (std::size_t a = 0; a < there_.added.size(); ++a)
        if (LooksEdited(oldText, AddedLine(a))) matches.push_back(a);
      if (matches.size() != 1 || edited_.count(matches.front())) continue;
      const std::string& newText = AddedLine(matches.front());
      std::size_t others = 0;
      for (const auto& [otherKey, otherText] : editable_)
        if (LooksEdited(otherText, newText)) ++others;
      if (others != 1) continue;
      const ServerEvent& event = in_.server.at(key);
      const auto patched = WithLineEdited(DataOf(event), oldText, newText, today_);
      if (!patched) continue;
      edited_.insert(matches.front());
      plan_.removeOnServer.erase(
          std::find(plan_.removeOnServer.begin(), plan_.removeOnServer.end(), key));
      plan_.replace.push_back(
          {key, event.url, event.etag, QByteArray::fromStdString(*patched), {newText}});
    }
  }

  void PlanUploads() {
    std::set<QString> taken;  // by this plan's uploads; the server's own are in in_.server
    QString collectionPath = in_.collection.path(QUrl::FullyDecoded);
    if (!collectionPath.endsWith(QLatin1Char('/'))) collectionPath += QLatin1Char('/');
    for (std::size_t a = 0; a < there_.added.size(); ++a) {
      if (edited_.count(a)) continue;
      const std::string& line = AddedLine(a);
      // The UID of the line's first copy that the collection does not hold yet.
      for (std::size_t occurrence = 0;; ++occurrence) {
        const std::string uid = AppointmentUid(line, occurrence);
        QUrl url = in_.collection;
        url.setPath(collectionPath + QString::fromStdString(uid) + QStringLiteral(".ics"),
                    QUrl::DecodedMode);
        const QString key = ResourceKey(url);
        if (taken.count(key) || in_.server.count(key)) continue;
        const std::optional<std::string> body = CalendarOfLine(line, occurrence, in_.stamp);
        if (!body) break;
        taken.insert(key);
        plan_.upload.push_back({key, url, line, QByteArray::fromStdString(*body)});
        break;
      }
    }
  }

  void PlanHere() {
    for (const int i : here_.dropped)
      plan_.removeHere.push_back(mineIndex_[static_cast<std::size_t>(i)]);
    for (const int i : here_.added) {
      const TheirLine& t = theirLines_[static_cast<std::size_t>(i)];
      // Only an event read in this sync can bring a line the base lacks.
      if (t.line < t.event->texts.size()) plan_.addHere.push_back(t.event->texts[t.line]);
    }
  }

  static std::string_view DataOf(const ServerEvent& event) {
    return {event.calendarData.constData(), static_cast<std::size_t>(event.calendarData.size())};
  }

  const SyncInputs& in_;
  const std::chrono::sys_days today_;
  SyncPlan plan_;
  std::vector<std::uint64_t> base_, mine_, theirs_;
  std::vector<std::size_t> mineIndex_;  // into the diary
  std::vector<TheirLine> theirLines_;
  MergeChanges here_, there_;
  std::map<QString, std::string> editable_;  // one-line events going whole: the line's text
  std::set<std::size_t> edited_;             // indices into there_.added
};

}  // namespace

SyncPlan PlanSync(const SyncInputs& in) {
  return Planner(in).Plan();
}
