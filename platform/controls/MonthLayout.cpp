// SPDX-License-Identifier: MIT
#include "platform/controls/MonthLayout.h"

using namespace std::chrono;

namespace {
// Columns the 1st of the month stands to the right of the week's first column.
int LeadingBlanks(year_month month, int startOfWeek) {
  const int firstWeekday = static_cast<int>(weekday{sys_days{month / 1}}.c_encoding());
  // Sunday counts as 0, and adding 7 avoids a negative remainder: a Sunday 1st in a week from
  // Monday gives (0 - 1 + 7) % 7 = 6.
  return (firstWeekday - startOfWeek + 7) % 7;
}

int DaysIn(year_month month) {
  return static_cast<int>(static_cast<unsigned>(year_month_day_last{month / last}.day()));
}
}  // namespace

// Whole pixels only: width 218 with 1-pixel lines gives (218 - 6) / 7 = 30, and the 2 left over
// stay outside the cells.
GridCellSize CellSizeFor(int clientWidth, int clientHeight, int gridLineWidth) {
  const int lines = (kGridColumns - 1) * gridLineWidth;
  return {(clientWidth - lines) / kGridColumns, (clientHeight - lines) / kGridRows};
}

int WeekdayOfColumn(int startOfWeek, int col) {
  return (startOfWeek + col) % 7;
}

int DayInCell(year_month month, int startOfWeek, int row, int col) {
  if (row < 1 || row >= kGridRows || col < 0 || col >= kGridColumns) return 0;
  const int day = (row - 1) * kGridColumns + col - LeadingBlanks(month, startOfWeek) + 1;
  return day >= 1 && day <= DaysIn(month) ? day : 0;
}

// Inverse of DayInCell: 6 blanks and day 31 give index 36, so row 6, column 1, still inside the
// grid.
GridCell CellOfDay(year_month month, int startOfWeek, int day) {
  const int index = LeadingBlanks(month, startOfWeek) + day - 1;
  return {1 + index / kGridColumns, index % kGridColumns};
}
