#pragma once
// Ending the session or the process ends the program the normal way: SIGTERM, SIGHUP and SIGINT,
// and the desktop session's end, close the main window so its exit sequence saves everything.

// Call once the QApplication exists, before the windows are created.
void InstallExitSignals();
