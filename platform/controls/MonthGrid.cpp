// SPDX-License-Identifier: MIT
#include "platform/controls/MonthGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/controls/Application.h"
#include "platform/controls/Look.h"
#include "platform/controls/MonthGridAccessible.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/FormatSettings.h"

using namespace std::chrono;

namespace {
// The calendar's own colour: the program's panel colour.
const QColor kDayCellColour = ColorOf(kColorPanel);
const QColor kDayLineColour(192, 192, 192);
const QColor kHeaderLineColour(0, 0, 0);

int DaysIn(year_month month) {
  return static_cast<int>(static_cast<unsigned>(year_month_day_last{month / last}.day()));
}
}  // namespace

MonthGrid::MonthGrid(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Every pixel is painted; nothing of the window needs to show through.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void MonthGrid::SetValue(TDateTime value) {
  const TDateTime before = value_;
  value_ = value;
  update();
  AnnounceDateChange(*this, before);
}

QString MonthGrid::NameOfDay(TDateTime day) const {
  if (DayName) {
    try {
      return DayName(day);
    } catch (...) {
      // A name is only read out; the day's number still says which cell it is.
    }
  }
  return QString::number(static_cast<unsigned>(DateToYmd(day).day()));
}

// Qt tells of the grid's own focus once this event is done; the day comes after it, so the day is
// what a screen reader is left on.
void MonthGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (hasFocus()) AnnounceFocusedDay(*this);
      },
      Qt::QueuedConnection);
}

void MonthGrid::SetStartOfWeek(int day) {
  startOfWeek_ = (day % 7 + 7) % 7;
  update();
}

year_month MonthGrid::ShownMonth() const {
  const year_month_day ymd = DateToYmd(value_);
  return ymd.year() / ymd.month();
}

QString MonthGrid::CellText(int row, int col) const {
  if (row == 0) return FromCp1252(FormatSettings.ShortDayNames[WeekdayOfColumn(startOfWeek_, col)]);
  const int day = DayInCell(ShownMonth(), startOfWeek_, row, col);
  return day == 0 ? QString() : QString::number(day);
}

QRect MonthGrid::CellRect(int row, int col) const {
  const GridCellSize size = CellSizeFor(width(), height(), kGridLineWidth);
  return {col * (size.width + kGridLineWidth), row * (size.height + kGridLineWidth), size.width,
          size.height};
}

std::optional<GridCell> MonthGrid::CellAt(QPoint pos) const {
  const GridCellSize size = CellSizeFor(width(), height(), kGridLineWidth);
  if (pos.x() < 0 || pos.y() < 0 || size.width <= 0 || size.height <= 0) return std::nullopt;
  const GridCell cell{pos.y() / (size.height + kGridLineWidth),
                      pos.x() / (size.width + kGridLineWidth)};
  if (cell.row >= kGridRows || cell.col >= kGridColumns) return std::nullopt;
  if (!CellRect(cell.row, cell.col).contains(pos)) return std::nullopt;
  return cell;
}

void MonthGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDayCellColour);

  // The lines are what the cells leave uncovered: silver over the whole grid, black along the
  // header row and under it. Every cell has its line on the right and below, the last column and
  // row too, as far as the control reaches: the spare column right of the last one is a line.
  const QRect last = CellRect(kGridRows - 1, kGridColumns - 1);
  const QRect firstHeader = CellRect(0, 0);
  const QPoint linesEnd = last.bottomRight() + QPoint(kGridLineWidth, kGridLineWidth);
  painter.fillRect(QRect(QPoint(0, 0), linesEnd), kDayLineColour);
  painter.fillRect(0, 0, linesEnd.x() + 1, firstHeader.height() + kGridLineWidth,
                   kHeaderLineColour);

  const year_month month = ShownMonth();
  const int selectedDay = static_cast<int>(static_cast<unsigned>(DateToYmd(value_).day()));
  const GridCell selected = CellOfDay(month, startOfWeek_, selectedDay);
  const QPalette& colours = palette();
  const QFontMetrics metrics = fontMetrics();
  for (int row = 0; row < kGridRows; ++row) {
    for (int col = 0; col < kGridColumns; ++col) {
      const QRect cell = CellRect(row, col);
      const bool isSelected = row != 0 && GridCell{row, col} == selected;
      QColor fill = row == 0 ? colours.color(QPalette::Button) : kDayCellColour;
      QColor text = colours.color(QPalette::WindowText);
      if (isSelected) {
        fill = colours.color(QPalette::Highlight);
        text = colours.color(QPalette::HighlightedText);
      }
      painter.fillRect(cell, fill);
      const QString caption = CellText(row, col);
      if (!caption.isEmpty()) {
        painter.save();
        painter.setClipRect(cell);
        painter.setPen(text);
        const int left = cell.left() + (cell.width() - metrics.horizontalAdvance(caption)) / 2;
        const int top = cell.top() + (cell.height() - metrics.height()) / 2;
        painter.drawText(left, top + metrics.ascent(), caption);
        painter.restore();
      }
      if (isSelected && hasFocus()) DrawFocusRect(painter, cell);
    }
  }
}

// Every other pixel of the cell's border, in the selection's text colour.
void MonthGrid::DrawFocusRect(QPainter& painter, const QRect& cell) const {
  painter.setPen(palette().color(QPalette::HighlightedText));
  for (int x = cell.left(); x <= cell.right(); ++x) {
    for (int y : {cell.top(), cell.bottom()}) {
      if ((x + y) % 2 == 0) painter.drawPoint(x, y);
    }
  }
  for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
    for (int x : {cell.left(), cell.right()}) {
      if ((x + y) % 2 == 0) painter.drawPoint(x, y);
    }
  }
}

void MonthGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

// A pick takes effect when the button comes up, on the day under it, wherever it went down in
// the grid: a press dragged to another day picks that day.
void MonthGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pressed_) {
    pressed_ = false;
    if (const std::optional<GridCell> released = CellAt(event->position().toPoint());
        released && released->row > 0)
      Pick(DayInCell(ShownMonth(), startOfWeek_, released->row, released->col));
  }
  QWidget::mouseReleaseEvent(event);
}

// The arrows move by a day or a week, never out of the shown month.
void MonthGrid::keyPressEvent(QKeyEvent* event) {
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      step = -1;
      break;
    case Qt::Key_Right:
      step = 1;
      break;
    case Qt::Key_Up:
      step = -7;
      break;
    case Qt::Key_Down:
      step = 7;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  const int day = static_cast<int>(static_cast<unsigned>(DateToYmd(value_).day())) + step;
  if (day >= 1 && day <= DaysIn(ShownMonth())) Pick(day);
}

void MonthGrid::Pick(int day) {
  const year_month_day current = DateToYmd(value_);
  if (day == 0 || day == static_cast<int>(static_cast<unsigned>(current.day()))) return;
  if (!OnDayPicked) return;
  const year_month_day picked = ShownMonth() / std::chrono::day(static_cast<unsigned>(day));
  const auto handler = OnDayPicked;  // the handler may replace itself
  Application.Guard([&] { handler(picked); });
}
