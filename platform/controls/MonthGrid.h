// SPDX-License-Identifier: MIT
#pragma once
// The widget behind TCalendar: draws the month of its date as a 7 x 7 grid and lets the user pick
// another day of that month with the mouse or the arrow keys.
#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "platform/controls/MonthLayout.h"
#include "platform/runtime/DateTime.h"

class MonthGrid : public QWidget {
 public:
  static constexpr int kGridLineWidth = 1;

  explicit MonthGrid(QWidget* parent);

  TDateTime Value() const { return value_; }
  void SetValue(TDateTime value);  // stores it as given and redraws
  int StartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(int day);

  std::chrono::year_month ShownMonth() const;
  // What a cell shows: a weekday name in the header row, a day number or nothing below it.
  QString CellText(int row, int col) const;
  QRect CellRect(int row, int col) const;
  std::optional<GridCell> CellAt(QPoint pos) const;  // none on a grid line or outside the grid

  // The user picked a day of the shown month other than the current one. Runs inside a mouse or
  // key event; whatever it throws goes to the application's error report.
  std::function<void(std::chrono::year_month_day)> OnDayPicked;

  // What assistive tools call a day; unset, the day's number.
  std::function<QString(TDateTime)> DayName;
  QString NameOfDay(TDateTime day) const;
  // Picks a day of the shown month as a click on its cell does.
  void PickDay(int day) { Pick(day); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void Pick(int day);
  void DrawFocusRect(class QPainter& painter, const QRect& cell) const;

  TDateTime value_ = 0;
  int startOfWeek_ = 0;
  bool pressed_ = false;  // the left button went down in the grid
};
