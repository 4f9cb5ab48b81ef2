// SPDX-License-Identifier: MIT
#pragma once
// One two-way sync of a diary with its CalDAV collection: the server listed and its changed
// events read through a transport (caldav/SyncTransport.h), the plan worked out
// (caldav/SyncPlan.h, where the rule is), then carried out, the server's part first. Each
// appointment line is one event resource, UID.ics. Lines dated before today take no part: the
// diary lets them go, and the server keeps them. Events the diary cannot hold as they are
// (times, spans, recurrences) come in as the import makes them, and belong to their resource,
// so they are never sent back as new events; the resource is removed from the server only when
// all its lines are.
#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "caldav/DavClient.h"
#include "caldav/SyncState.h"
#include "caldav/SyncTransport.h"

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
  int changedOnServer = 0;         // events changed in place (an edited line, an EXDATE)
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
  // Go ahead although the diary or the server has lost every event the state knows.
  bool force = false;
};

// Runs the sync, retrying (at most a few times) when the server answers 412. What it takes out
// of the diary or off the server is first appended to a journal (caldav/SyncJournal.h), so
// nothing is ever lost without a trace. Throws SyncError with the one line that says why it
// stopped (SyncHeld when the guard held it back); the diary and the server then hold what the
// steps before left, each whole, and the next sync goes on from there.
SyncReport SyncCalendar(const SyncTarget& target, DiarySide& diary, SyncTransport& server);
// The same over CalDAV, with the target's credentials.
SyncReport SyncCalendar(const SyncTarget& target, DiarySide& diary);

// The UTF-8 Spanish summary of a report, one line.
std::string DescribeReport(const SyncReport& report);
