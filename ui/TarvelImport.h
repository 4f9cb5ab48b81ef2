// SPDX-License-Identifier: MIT
#pragma once
// A calendar file that another start hands to the running window (--import, or "Open with" on
// the desktop): its new events join the window's lists as an addition's line does, written at
// once and shown.
#include <string>

// The answer for the other start: "0" and the counts line, or "1" and why the diary did not
// change (the file is no calendar, a dialog is open, the write failed). A failed write is also
// shown in the window, as every failed write is.
std::string ImportIntoWindow(const std::string& rutaDelCalendario);
