// SPDX-License-Identifier: MIT
#include "support/MemoryCalendarServer.h"

#include <algorithm>
#include <sstream>

#include "caldav/DavXml.h"

namespace {

// Takes the text from the first line that starts exactly with "SUMMARY:" and drops the backslash
// only before ";" or ",", so "SUMMARY:Pan\, leche" gives "Pan, leche" while "\n" keeps its
// backslash. Data without such a line gives an empty string.
std::string SummaryOf(const QByteArray& data) {
  std::istringstream lines(data.toStdString());
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("SUMMARY:", 0) != 0) continue;
    std::string text;
    for (std::size_t i = 8; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == ';' || line[i + 1] == ',')) ++i;
      text += line[i];
    }
    return text;
  }
  return {};
}

}  // namespace

// Both arguments are ignored: each call lists the whole collection, whatever token or known events
// the caller brings. The token is made from version_, so it differs after each change.
ServerListing MemoryCalendarServer::List(const QString&, const std::map<QString, ListedEvent>&) {
  const std::lock_guard lock(mutex_);
  ServerListing listing;
  for (const auto& [key, event] : events_) listing.events[key] = {event.url, event.etag};
  listing.syncToken = QStringLiteral("memoria-%1").arg(version_);
  return listing;
}

std::vector<FetchedEvent> MemoryCalendarServer::Fetch(const std::vector<QUrl>& urls) {
  const std::lock_guard lock(mutex_);
  std::vector<FetchedEvent> fetched;
  for (const QUrl& url : urls) {
    const auto found = events_.find(ResourceKey(url));
    if (found != events_.end())
      fetched.push_back({found->second.url, found->second.etag, found->second.data});
  }
  return fetched;
}

std::vector<WriteOutcome> MemoryCalendarServer::Write(const std::vector<ServerWrite>& writes) {
  const std::lock_guard lock(mutex_);
  // The hook is emptied before it runs, so a Write made from inside it doesn't run it again. It
  // runs with the lock held, which the recursive mutex allows: its calls to Put or Remove on this
  // thread lock once more, and the writes below see their result.
  if (beforeWrite_) std::exchange(beforeWrite_, nullptr)(*this);
  std::vector<WriteOutcome> outcomes;
  for (const ServerWrite& write : writes) {
    ++writes_;
    WriteOutcome outcome;
    const QString key = ResourceKey(write.url);
    const auto found = events_.find(key);
    // The write has already been counted, so with failAfter_ at 2 the first two pass and the third
    // fails. Failed and conflicting writes count too, and a failed one leaves the events as they
    // were.
    if (failAfter_ >= 0 && writes_ > static_cast<std::size_t>(failAfter_)) {
      outcome.failure = "el servidor falló (500) en " + write.url.toString().toStdString();
    } else if (write.kind == ServerWrite::Kind::Create) {
      if (found != events_.end()) {
        outcome.conflict = true;
      } else {
        PutLocked(write.url, write.body);
        outcome = {true, false, events_[key].etag, {}};
      }
    } else if (found != events_.end() && !write.etag.isEmpty() &&
               found->second.etag != write.etag) {
      outcome.conflict = true;
    } else if (write.kind == ServerWrite::Kind::Replace) {
      // A Replace needs an event to replace, so one that another client removed is a conflict,
      // even with an empty ETag.
      if (found == events_.end()) {
        outcome.conflict = true;
      } else {
        PutLocked(write.url, write.body);
        outcome = {true, false, events_[key].etag, {}};
      }
    } else {
      // Removing an event that is already gone still counts as done, as the wanted state is
      // reached.
      if (found != events_.end()) events_.erase(found);
      ++version_;
      outcome.done = true;
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

// The caller holds the lock. The version goes up first and becomes the ETag: at version 4, the
// next put stores "5" with its quotes. As the version never goes down, an event removed and put
// again under the same address gets a new ETag.
void MemoryCalendarServer::PutLocked(const QUrl& url, const QByteArray& data) {
  ++version_;
  events_[ResourceKey(url)] = {url, "\"" + QByteArray::number(version_) + "\"", data};
}

void MemoryCalendarServer::Put(const QString& name, const std::string& calendar) {
  const std::lock_guard lock(mutex_);
  QUrl url = collection_;
  // The name is joined to the path with no separator, so the collection's path must end in "/":
  // "/cal/" and "cita" give "/cal/cita.ics".
  url.setPath(collection_.path() + name + QStringLiteral(".ics"));
  PutLocked(url, QByteArray::fromStdString(calendar));
}

void MemoryCalendarServer::Remove(const QString& name) {
  const std::lock_guard lock(mutex_);
  QUrl url = collection_;
  url.setPath(collection_.path() + name + QStringLiteral(".ics"));
  events_.erase(ResourceKey(url));
  ++version_;
}

void MemoryCalendarServer::RemoveAll() {
  const std::lock_guard lock(mutex_);
  events_.clear();
  ++version_;
}

void MemoryCalendarServer::Rename(const std::string& summary, const std::string& newSummary) {
  const std::lock_guard lock(mutex_);
  for (auto& [key, event] : events_) {
    // The first match in key order is the one changed; later events with the same summary stay as
    // they are.
    if (SummaryOf(event.data) != summary) continue;
    QByteArray data = event.data;
    data.replace(QByteArray::fromStdString("SUMMARY:" + summary),
                 QByteArray::fromStdString("SUMMARY:" + newSummary));
    // Storing through PutLocked gives the event a new ETag at the same address, which is how a
    // sync notices the edit.
    PutLocked(event.url, data);
    return;
  }
}

void MemoryCalendarServer::RemoveEvent(const std::string& summary) {
  const std::lock_guard lock(mutex_);
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (SummaryOf(it->second.data) != summary) continue;
    events_.erase(it);
    ++version_;
    // The erased iterator can't be advanced, so the loop has to end here.
    return;
  }
}

std::vector<std::string> MemoryCalendarServer::Summaries() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> summaries;
  for (const auto& [key, event] : events_) summaries.push_back(SummaryOf(event.data));
  // The map is ordered by resource key; sorting by text makes the result independent of the file
  // names.
  std::sort(summaries.begin(), summaries.end());
  return summaries;
}

std::size_t MemoryCalendarServer::Count() const {
  const std::lock_guard lock(mutex_);
  return events_.size();
}

std::string MemoryCalendarServer::DataOf(const std::string& summary) const {
  const std::lock_guard lock(mutex_);
  for (const auto& [key, event] : events_)
    if (SummaryOf(event.data) == summary) return event.data.toStdString();
  return {};
}

void MemoryCalendarServer::BeforeNextWrite(std::function<void(MemoryCalendarServer&)> change) {
  const std::lock_guard lock(mutex_);
  // One change is kept at a time: a second call before the next Write replaces the first.
  beforeWrite_ = std::move(change);
}

void MemoryCalendarServer::FailWritesAfter(int n) {
  const std::lock_guard lock(mutex_);
  failAfter_ = n;
  // The count starts again, so n is measured from this call: 0 makes the very next write fail.
  // Writes() also counts from here.
  writes_ = 0;
}

std::size_t MemoryCalendarServer::Writes() const {
  const std::lock_guard lock(mutex_);
  return writes_;
}

// The texts go in as given, so a summary with a comma or semicolon must come already escaped.
std::string PhoneEvent(const std::string& uid, const std::string& day, const std::string& summary) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//prueba//telefono//ES\r\nBEGIN:VEVENT\r\n"
         "UID:" +
         uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART;VALUE=DATE:" + day +
         "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}
