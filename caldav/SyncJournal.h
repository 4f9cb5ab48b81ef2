// SPDX-License-Identifier: MIT
#pragma once
// What a sync takes away is first kept where the user can find it again, under
// $XDG_STATE_HOME/mi-tarvel/: the diary's lines whose events left the server, appended to
// sync-KEY.removed, and the events the sync deletes on the server, appended as they were there
// to sync-KEY.removed.ics, a stream of calendars that --import brings back.
#include <QByteArray>
#include <filesystem>
#include <string>
#include <vector>

std::filesystem::path RemovedLinesJournal(const std::filesystem::path& diaryFolder);
std::filesystem::path RemovedEventsJournal(const std::filesystem::path& diaryFolder);

// Each appends and flushes to disk before it returns; nothing to append writes nothing.
// Throws SyncError, and then nothing may be taken away.
void JournalRemovedLines(const std::filesystem::path& diaryFolder,
                         const std::vector<std::string>& lines);
void JournalRemovedEvents(const std::filesystem::path& diaryFolder,
                          const std::vector<QByteArray>& calendars);
