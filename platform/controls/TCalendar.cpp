// SPDX-License-Identifier: MIT
#include "platform/controls/TCalendar.h"

#include <algorithm>
#include <chrono>

#include "platform/controls/MonthGrid.h"
#include "platform/runtime/CodePage1252.h"

using namespace std::chrono;

// Wraps a MonthGrid widget, which holds the date and the first weekday. Days picked in the grid
// and month steps both pass through SetCalendarDate and so raise OnChange; the starting date goes
// straight to the grid and does not.
TCalendar::TCalendar(TForm& owner) : TControl(new MonthGrid(ClientWidgetOf(owner))) {
  Grid().SetValue(Date());
  Grid().OnDayPicked = [this](year_month_day day) { SetCalendarDate(YmdToDate(day)); };
}

// The window's widget outlives its controls and deletes the grid; the grid must not call back
// into a calendar that is gone.
TCalendar::~TCalendar() {
  Grid().OnDayPicked = nullptr;
}

MonthGrid& TCalendar::Grid() const {
  return *static_cast<MonthGrid*>(Widget());
}

TDateTime TCalendar::CalendarDate() const {
  return Grid().Value();
}

void TCalendar::SetCalendarDate(TDateTime value) {
  Grid().SetValue(value);
  if (OnChange) OnChange();
}

void TCalendar::PrevMonth() {
  StepMonths(-1);
}
void TCalendar::NextMonth() {
  StepMonths(1);
}

void TCalendar::StepMonths(int count) {
  const year_month_day from = DateToYmd(CalendarDate());
  const year_month to = from.year() / from.month() + months{count};
  // Keys have four-digit years.
  if (to.year() < year{1} || to.year() > year{9999}) return;
  // From 31 January 2024 one month on is February 2024, whose last day is 29, so the 29th is
  // chosen. The 31 is not remembered: the next step gives 29 March.
  const day lastDay = year_month_day_last{to / last}.day();
  SetCalendarDate(YmdToDate(to / std::min(from.day(), lastDay)));
}

void TCalendar::SetDayNames(std::function<std::string(TDateTime)> name) {
  // An empty function must not be wrapped: the lambda would count as set, and calling it would
  // throw std::bad_function_call.
  if (!name) {
    Grid().DayName = nullptr;
    return;
  }
  Grid().DayName = [name = std::move(name)](TDateTime day) { return FromCp1252(name(day)); };
}

int TCalendar::StartOfWeek() const {
  return Grid().StartOfWeek();
}
void TCalendar::SetStartOfWeek(int day) {
  Grid().SetStartOfWeek(day);
}
