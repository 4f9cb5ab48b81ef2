// SPDX-License-Identifier: MIT
#pragma once
// Where the days of a month stand in the calendar's 7 x 7 grid: row 0 is the header of weekday
// names, rows 1 to 6 hold the days, the 1st in the column of its weekday counted from the week's
// first day (0 = Sunday .. 6 = Saturday).
#include <chrono>

inline constexpr int kGridColumns = 7;
inline constexpr int kGridRows = 7;

struct GridCell {
  int row = 0;
  int col = 0;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

struct GridCellSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const GridCellSize&, const GridCellSize&) = default;
};

// Every column and row shares what the six grid lines leave of the client area.
GridCellSize CellSizeFor(int clientWidth, int clientHeight, int gridLineWidth);

// The weekday shown in header column col.
int WeekdayOfColumn(int startOfWeek, int col);

// The day of the month that the cell stands for, or 0 for a blank cell or the header row.
int DayInCell(std::chrono::year_month month, int startOfWeek, int row, int col);

// The cell of day (1 .. the month's last day) of the month.
GridCell CellOfDay(std::chrono::year_month month, int startOfWeek, int day);
