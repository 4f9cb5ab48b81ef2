// SPDX-License-Identifier: MIT
#pragma once
// Ending the session or the process ends the program the normal way: SIGTERM, SIGHUP and SIGINT,
// and the desktop session's end, close the main window so its exit sequence saves everything.

// Call once the QApplication exists, before the windows are created.
void InstallExitSignals();

// The desktop session is ending. The session manager may end the process as soon as this has
// returned, so while the loop runs with no modal box up the windows are destroyed, their exit
// sequence run, and the loop ended before it returns; with a box up (its nested loop still
// running) or before the loop runs, the main window is closed the normal way.
void EndOfSession();
