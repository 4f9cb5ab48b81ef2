// SPDX-License-Identifier: MIT
#pragma once
// A calendar that another start hands to the running window (--import, or "Open with" on the
// desktop), as bytes the other start read itself: it is read as a calendar off the window's
// thread, and then its new events join the window's lists as an addition's line does, written at
// once and shown.
#include <functional>
#include <string>

// Reads the calendar (on any thread) and gives back the work that adds its events, for the
// window's event loop. That work's answer, for the other start: "0" and the counts line, or "1" and
// why the diary did not change (the bytes are no calendar, the window is not up or has a dialog
// open, the write failed). A failed write is also shown in the window, as every failed write is.
// nombre: what the other start calls the calendar, for the answer's words.
std::function<std::string()> ImportIntoWindow(std::string calendario, std::string nombre);
