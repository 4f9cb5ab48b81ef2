// SPDX-License-Identifier: MIT
#pragma once
// What one sync is to do, worked out before anything is sent: a pure function of the last
// synced state, what the server holds, what the diary holds and today's date. The rule, per
// appointment line (upcoming lines only: dated today or later), with the state as the base of a
// three-way merge by the rules of the file merge (book/AppointmentMerge.h):
// - added on one side: added on the other (a new event, or a new line);
// - removed on one side: removed on the other (an event goes when all its lines go);
// - added on both sides: kept once;
// - changed on both sides (the diary's line edited, the server's event changed): both kept, on
//   both sides: no edit is lost, and the user deletes the one not wanted;
// - removed on one side and changed on the other: the change is kept.
// An event of the server keeps what the diary does not show: a line of a one-line event edited
// (the same day or the same text, one edit alone) changes that event in place, and a line of a
// recurring event removed becomes an EXDATE of its master (caldav/EventPatch.h).
// Guards: when the diary has lost every upcoming line the state knows while the server still
// holds them (and it is not the one line the state knows, edited), nothing is planned (held)
// unless forced; when the server has lost every event the
// state knows, the diary's lines go up again rather than going away, unless forced.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "caldav/SyncState.h"

// An event resource as the server holds it in this sync.
struct ServerEvent {
  QUrl url;
  QByteArray etag;
  // Read in this sync (new or changed, or a recurrence expanded again): its lines' texts in
  // the order of lines.
  bool fetched = false;
  std::vector<SyncedLine> lines;
  std::vector<std::string> texts;
  // Its calendar, when read in this sync or kept in the state; empty for the diary's own events.
  QByteArray calendarData;
};

struct SyncInputs {
  const SyncState& state;
  const std::map<QString, ServerEvent>& server;  // by ResourceKey
  const std::vector<std::string>& diary;         // every stored line, past ones included
  std::int32_t today = 0;                        // yyyymmdd
  QUrl collection;
  std::chrono::sys_seconds stamp{};  // the DTSTAMP of new events
  bool force = false;
};

struct PlannedUpload {
  QString key;
  QUrl url;
  std::string line;
  QByteArray body;
};

// An event changed in place (If-Match its ETag): what it is to hold, and the lines it then gives.
struct PlannedReplace {
  QString key;
  QUrl url;
  QByteArray etag;
  QByteArray body;
  std::vector<std::string> lines;
};

struct SyncPlan {
  std::vector<QString> removeOnServer;  // keys of events every upcoming line of which goes
  std::vector<PlannedUpload> upload;
  std::vector<PlannedReplace> replace;
  std::vector<std::size_t> removeHere;  // indices into the diary's lines, ascending
  std::vector<std::string> addHere;
  // The server had lost every event the state knew: the diary's lines go up again.
  bool serverStartedOver = false;
  // Held: the diary has lost every upcoming line the state knows, and the server still holds
  // this many of them. Nothing else is planned.
  std::size_t heldBack = 0;

  bool None() const {
    return removeOnServer.empty() && upload.empty() && replace.empty() && removeHere.empty() &&
           addHere.empty();
  }
};

SyncPlan PlanSync(const SyncInputs& in);
