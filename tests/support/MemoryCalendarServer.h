// SPDX-License-Identifier: MIT
#pragma once
// A CalDAV collection in memory behind the sync's transport: each event an address, an ETag and
// its data, with the server's answers to conditional writes (a 412 for a Create over an event
// that is there, or a Replace or Remove on a stale ETag). Another client's changes are made
// through its own calls, also from inside a sync (a race). Safe to use from two threads.
#include <functional>
#include <mutex>

#include "caldav/SyncTransport.h"

class MemoryCalendarServer : public SyncTransport {
 public:
  explicit MemoryCalendarServer(QUrl collection) : collection_(std::move(collection)) {}

  ServerListing List(const QString& syncToken,
                     const std::map<QString, ListedEvent>& known) override;
  std::vector<FetchedEvent> Fetch(const std::vector<QUrl>& urls) override;
  std::vector<WriteOutcome> Write(const std::vector<ServerWrite>& writes) override;

  // Another client: puts or replaces the event NAME.ics, or removes it.
  void Put(const QString& name, const std::string& calendar);
  void Remove(const QString& name);
  void RemoveAll();
  // Another client edits the summary of the event that has this one, or removes that event.
  void Rename(const std::string& summary, const std::string& newSummary);
  void RemoveEvent(const std::string& summary);

  // Every SUMMARY the collection holds (unescaped only of "\;" and "\,"), sorted.
  std::vector<std::string> Summaries() const;
  std::size_t Count() const;
  // The data of the one event whose SUMMARY is this; empty when none.
  std::string DataOf(const std::string& summary) const;

  // Runs once, just before the next Write is answered: another client's change in between.
  void BeforeNextWrite(std::function<void(MemoryCalendarServer&)> change);
  // Every write after the next n fails (a 500), until set back to -1.
  void FailWritesAfter(int n);
  std::size_t Writes() const;

 private:
  struct Stored {
    QUrl url;
    QByteArray etag;
    QByteArray data;
  };
  void PutLocked(const QUrl& url, const QByteArray& data);

  QUrl collection_;
  mutable std::recursive_mutex mutex_;
  std::map<QString, Stored> events_;
  int version_ = 0;
  std::function<void(MemoryCalendarServer&)> beforeWrite_;
  int failAfter_ = -1;
  std::size_t writes_ = 0;
};

// One whole-day event as a phone writes it.
std::string PhoneEvent(const std::string& uid, const std::string& day /* yyyymmdd */,
                       const std::string& summary);
