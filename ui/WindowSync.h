// SPDX-License-Identifier: MIT
#pragma once
// The running window's sync with its CalDAV server, when its folder has one set up: soon after
// the start, after each write of "Calendario.ddt" (the window's or another program's), and every
// five minutes, on a thread of its own, so the window never waits for the server. What the sync
// brings is merged into the window's lists and written through the window's own write; a
// failure shows one box per streak of failures, not one every five minutes. With no set-up
// nothing runs and no connection is opened. A change of day syncs at once, so recurring events
// keep two years of lines ahead. When the diary has lost every synced line at once,
// a box asks before the server loses them too.
class SyncTransport;

// After the window's loads.
void StartWindowSync();
// Before the exit sequence's writes: a sync under way is given up, and the thread ends.
void StopWindowSync();

// Test seam: the server the syncs talk to, with no password looked up; nullptr: the set-up's
// CalDAV server. Set before StartWindowSync; the server must outlive StopWindowSync.
void SetWindowSyncServerForTesting(SyncTransport* server);
// Test seam: the window's sync looks at the day now (tests move it through the clock's seam).
void CheckWindowSyncDayForTesting();
