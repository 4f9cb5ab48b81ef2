// SPDX-License-Identifier: MIT
#pragma once
// One two-way sync of a diary with its CalDAV collection. Each appointment line is one event
// resource, UID.ics; the last synced state (caldav/SyncState.h) is the base of a three-way merge
// by the rules of the file merge (book/AppointmentMerge.h): added on either side is added,
// removed on one side is removed, the same line added on both sides is kept once, an event the
// server changed replaces its line. Lines dated before today take no part: the diary lets them
// go, and the server keeps them. Events the diary cannot hold as they are (times, spans,
// recurrences) come in as the import makes them, and belong to their resource, so they are never
// sent back as new events; the resource is removed from the server only when all its lines are.
#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "caldav/DavClient.h"
#include "caldav/SyncState.h"

// The diary's side of a sync: what it holds, and how a merge's outcome is written into it.
class DiarySide {
 public:
  virtual ~DiarySide() = default;
  // Every stored line the diary holds now, upcoming and past. Throws SyncError.
  virtual std::vector<std::string> Lines() = 0;
  // Takes out of the diary the lines at these indices of the last Lines() and adds these lines,
  // through the diary's own write. Throws SyncError; the diary is then as it was.
  virtual void Change(const std::vector<std::size_t>& removed,
                      const std::vector<std::string>& added) = 0;
};

struct SyncReport {
  int sent = 0;                    // lines sent as new events
  int removedOnServer = 0;         // events removed from the server
  int received = 0;                // lines added to the diary
  int removedHere = 0;             // lines taken out of the diary
  bool serverStartedOver = false;  // the server had lost every event the state knew
};

struct SyncTarget {
  std::filesystem::path diaryFolder;
  QUrl collection;
  QString user;
  QString password;
  QByteArray trustedCertificate;
  // Set by another thread to give the sync up (a window that closes); nullptr: never.
  const std::atomic<bool>* stop = nullptr;
};

// Runs the sync, retrying (at most a few times) when the server answers 412. The lines it takes
// out of the diary because the server no longer has their events are appended to a journal
// under $XDG_STATE_HOME/mi-tarvel/, so none is ever lost without a trace. Throws SyncError with
// the one line that says why it stopped; the diary and the server then hold what the steps before
// left, each whole, and the next sync goes on from there.
SyncReport SyncCalendar(const SyncTarget& target, DiarySide& diary);

// The UTF-8 Spanish summary of a report, one line.
std::string DescribeReport(const SyncReport& report);
