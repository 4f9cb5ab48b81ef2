// SPDX-License-Identifier: MIT
#pragma once
// The current folder's appointments as one calendar.
#include <chrono>

#include "icalendar/DiaryCalendar.h"

// Every line of "Calendario.ddt" as the file holds it, upcoming and past, in file order: a line
// whose date cannot be read is left out and counted. No file: a calendar without events. Only
// reads, so it runs beside a window on the same folder. Throws EInOutError.
CalendarExport ExportDiary(std::chrono::sys_seconds stamp);
