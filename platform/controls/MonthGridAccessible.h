// SPDX-License-Identifier: MIT
#pragma once
// The month calendar as assistive tools see it: a table of seven columns under a header row of
// weekday names, one cell a day, each day cell named by its date (MonthGrid::DayName), the
// calendar's day the one selected cell, and the table named by the shown month and year.
#include "platform/runtime/DateTime.h"

class MonthGrid;
class QAccessibleInterface;

QAccessibleInterface* NewMonthGridAccessible(MonthGrid* grid);

// The grid's date changed from before: the selected cell moves (with the focus, while the grid
// has it), and the table's name changes with the month.
void AnnounceDateChange(MonthGrid& grid, TDateTime before);
// The grid took the focus: the selected cell is what the user is on.
void AnnounceFocusedDay(MonthGrid& grid);
