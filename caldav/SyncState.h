// SPDX-License-Identifier: MIT
#pragma once
// What the diary and the server held when they were last in step: each event resource's address,
// its ETag, and the appointment lines it gave (each line's day and a hash of it). A sync compares
// both sides with it, so only what changed moves.
#include <QString>
#include <QUrl>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

// One appointment line, as the state knows it.
struct SyncedLine {
  std::int32_t day = 0;  // yyyymmdd
  std::uint64_t hash = 0;
  bool operator==(const SyncedLine&) const = default;
};

// A stable hash of a stored line, the same in every build and run.
std::uint64_t SyncHashOfLine(std::string_view storedLine);
// The line's day as yyyymmdd; 0 when its date cannot be read.
std::int32_t SyncDayOfLine(std::string_view storedLine);
inline SyncedLine SyncedLineOf(std::string_view storedLine) {
  return {SyncDayOfLine(storedLine), SyncHashOfLine(storedLine)};
}

struct SyncedResource {
  QUrl url;
  QByteArray etag;
  // What its event gave the diary: one line for an event of one whole day, the lines the import
  // makes of any other (times, spans, recurrences), none for one wholly in the past.
  std::vector<SyncedLine> lines;
  // A recurring event's calendar as the server gave it, so each sync expands it again from
  // that day on and its lines roll forward without a fetch; empty for any other event.
  QByteArray master;
};

// Whether a calendar's event recurs (RRULE or RDATE), so its lines change with the day.
bool IsRecurringCalendar(const QByteArray& calendarData);

struct SyncState {
  QString collectionUrl;
  QString syncToken;
  std::map<QString, SyncedResource> resources;  // by ResourceKey
};

// The diary folder's state file.
std::filesystem::path SyncStateFile(const std::filesystem::path& diaryFolder);
// An empty state when there is none or it is of another collection. Throws SyncError.
SyncState LoadSyncState(const std::filesystem::path& diaryFolder, const QString& collectionUrl);
// Atomically. Throws SyncError.
void SaveSyncState(const std::filesystem::path& diaryFolder, const SyncState& state);
void RemoveSyncState(const std::filesystem::path& diaryFolder);
