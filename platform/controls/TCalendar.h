// SPDX-License-Identifier: MIT
#pragma once
// The month grid: a header row of the locale's abbreviated weekday names from StartOfWeek, 7 x 7
// cells, blank cells outside the month, the selected day highlighted also while unfocused.
#include <functional>
#include <string>

#include "platform/controls/TControl.h"
#include "platform/runtime/DateTime.h"

class MonthGrid;

class TCalendar : public TControl {
 public:
  // Today's date, weeks starting on Sunday; takes the keyboard focus.
  explicit TCalendar(TForm& owner);
  ~TCalendar() override;

  TDateTime CalendarDate() const;
  // Stores the value unchanged, redraws, then raises OnChange exactly once (also for the same
  // value), before returning. An error of OnChange goes to the caller.
  void SetCalendarDate(TDateTime value);
  // One month back / forward to the same day, or the month's last day; no time of day. Goes
  // through SetCalendarDate. Nothing happens before January of the year 1 or after December 9999.
  void PrevMonth();
  void NextMonth();

  int StartOfWeek() const;
  void SetStartOfWeek(int day);  // 0 = Sunday .. 6 = Saturday

  // Also raised when the user picks another day of the shown month (mouse release or an arrow
  // key); an error of it then goes to the application's error report.
  std::function<void()> OnChange;

  // How assistive tools name a day of the grid (code page 1252); unset, by its number.
  void SetDayNames(std::function<std::string(TDateTime)> name);

 private:
  MonthGrid& Grid() const;
  void StepMonths(int months);
};
