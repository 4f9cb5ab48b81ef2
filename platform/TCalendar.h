#pragma once
// The month grid: a header row of the locale's abbreviated weekday names from StartOfWeek, 7 x 7
// cells, blank cells outside the month, the selected day highlighted also while unfocused.
#include <functional>

#include "platform/DateTime.h"
#include "platform/TControl.h"

class TCalendar : public TControl {
 public:
  explicit TCalendar(TForm& owner);

  TDateTime CalendarDate() const;
  // Stores the value unchanged, redraws, then raises OnChange exactly once (also for the same
  // value), before returning.
  void SetCalendarDate(TDateTime value);
  // One month back / forward to the same day, or the month's last day; no time of day. Goes
  // through SetCalendarDate.
  void PrevMonth();
  void NextMonth();

  int StartOfWeek() const;
  void SetStartOfWeek(int day);  // 0 = Sunday .. 6 = Saturday

  std::function<void()> OnChange;
};
