// SPDX-License-Identifier: MIT
#include "platform/controls/MonthGridAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <array>
#include <chrono>

#include "platform/controls/Accessibility.h"
#include "platform/controls/ModalWindows.h"
#include "platform/controls/MonthGrid.h"
#include "platform/runtime/CodePage1252.h"
#include "platform/runtime/Conversions.h"

using namespace std::chrono;

namespace {

// Exposes the calendar widget to Qt's accessibility as a table whose cells are separate interface
// objects. The table builds a cell when it is first asked for, registers it with QAccessible and
// keeps its id for as long as the table lives. A cell stores just its place in the grid and asks
// the widget for its day, name and state on each call, so the same objects serve whatever month is
// shown. Date and focus changes go out as events on the widget that carry a cell's child index,
// which is why the table's children and the events must number cells alike.
constexpr int kCells = kGridRows * kGridColumns;
constexpr int kDayRows = kGridRows - 1;

// Row by row, header first: row 2, column 3 is child 17, and GridAccessible::child turns 17 back
// into 17 / 7 = 2 and 17 % 7 = 3. Change both together.
int IndexOf(GridCell cell) {
  return cell.row * kGridColumns + cell.col;
}

// The cell of the grid's own day.
GridCell SelectedCell(const MonthGrid& grid) {
  const year_month_day ymd = DateToYmd(grid.Value());
  return CellOfDay(grid.ShownMonth(), grid.StartOfWeek(),
                   static_cast<int>(static_cast<unsigned>(ymd.day())));
}

// Gives 0 for the header row and for cells the shown month leaves blank; callers take 0 as "no
// day".
int DayOf(const MonthGrid& grid, GridCell cell) {
  return DayInCell(grid.ShownMonth(), grid.StartOfWeek(), cell.row, cell.col);
}

// One cell of the grid; row 0 holds the weekday names. Cells have no object of their own, so they
// live in QAccessible's registry under ids that the table keeps and frees.
class CellAccessible : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
 public:
  CellAccessible(MonthGrid* grid, GridCell cell) : grid_(grid), cell_(cell) {}

  // The registry keeps the cell by id, not by the widget's life, so the widget may go first; the
  // QPointer then turns null and the cell reports itself invalid.
  bool isValid() const override { return !grid_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!grid_ || t != QAccessible::Name) return {};
    if (IsHeader()) return grid_->CellText(cell_.row, cell_.col);
    const int day = DayOf(*grid_, cell_);
    if (day == 0) return {};
    const year_month month = grid_->ShownMonth();
    // The date is built from the shown month and the cell's day, so it carries no time of day even
    // if the grid's value has one.
    return grid_->NameOfDay(YmdToDate(month / std::chrono::day(static_cast<unsigned>(day))));
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!grid_) return {};
    const QRect cell = grid_->CellRect(cell_.row, cell_.col);
    return {grid_->mapToGlobal(cell.topLeft()), cell.size()};
  }
  QAccessible::Role role() const override {
    return IsHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!grid_) {
      state.invalid = true;
      return state;
    }
    if (!grid_->isVisible()) state.invisible = true;
    if (IsDay()) {
      state.selectable = true;
      state.focusable = true;
      state.selected = isSelected();
      // Being the selected day is not enough: the cell has the focus just while the widget has the
      // keyboard.
      state.focused = state.selected && grid_->hasFocus();
    }
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    // Header and blank cells offer no action. The answer follows the shown month, so a cell that
    // is blank in one month can be pressed in another.
    if (type == QAccessible::ActionInterface && IsDay())
      return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // Table cell.
  bool isSelected() const override { return grid_ && IsDay() && SelectedCell(*grid_) == cell_; }
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    QAccessibleInterface* table = this->table();
    if (IsHeader() || !table) return {};
    return {table->child(IndexOf({0, cell_.col}))};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return cell_.col; }
  // The table's rows count from the first week, so grid row 1 is row 0; a header cell stands
  // outside them and answers -1.
  int rowIndex() const override { return IsHeader() ? -1 : cell_.row - 1; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  // Picking a day, as a click on it does.
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    // An action comes straight from the assistive tool, not through the mouse events that a modal
    // window holds back, so the block has to be checked here.
    if (!grid_ || action != pressAction() || BlockedByModalWindow(*grid_)) return;
    grid_->PickDay(DayOf(*grid_, cell_));
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  bool IsHeader() const { return cell_.row == 0; }
  bool IsDay() const { return !IsHeader() && grid_ && DayOf(*grid_, cell_) != 0; }

  QPointer<MonthGrid> grid_;
  GridCell cell_;
};

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(MonthGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
  ~GridAccessible() override {
    // The registry owns the cells, so the table must delete them by id; an id of 0 marks a cell
    // that was never asked for.
    for (QAccessible::Id id : ids_)
      if (id) QAccessible::deleteAccessibleInterface(id);
  }

  QString text(QAccessible::Text t) const override {
    // A name set on the widget itself wins over the month and year.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return FromCp1252(FormatDateTime("mmmm yyyy", Grid().Value()));
    return QAccessibleWidget::text(t);
  }

  // The selected day claims the keyboard focus while the calendar has it, the table never.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = false;
    return state;
  }

  int childCount() const override { return kCells; }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= kCells) return nullptr;
    // A reference, so that the new id lands in the table and the next call finds the same cell
    // object.
    QAccessible::Id& id = ids_[static_cast<std::size_t>(index)];
    if (!id) {
      id = QAccessible::registerAccessibleInterface(
          new CellAccessible(&Grid(), {index / kGridColumns, index % kGridColumns}));
    }
    return QAccessible::accessibleInterface(id);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (int i = 0; i < kCells; ++i)
      if (ids_[static_cast<std::size_t>(i)] == id) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The point comes in screen coordinates. On a grid line or outside the grid there is no cell,
    // hence no child.
    const std::optional<GridCell> cell = Grid().CellAt(Grid().mapFromGlobal(QPoint(x, y)));
    return cell ? child(IndexOf(*cell)) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    return Grid().hasFocus() ? child(IndexOf(SelectedCell(Grid()))) : nullptr;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Table: six rows of days under the header, one day selected.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || row >= kDayRows || column < 0 || column >= kGridColumns) return nullptr;
    // Skips the header: row 0, column 2 of the table is grid row 1, child 9.
    return child(IndexOf({row + 1, column}));
  }
  int selectedCellCount() const override { return 1; }
  QList<QAccessibleInterface*> selectedCells() const override {
    return {child(IndexOf(SelectedCell(Grid())))};
  }
  QString columnDescription(int column) const override { return Grid().CellText(0, column); }
  QString rowDescription(int) const override { return {}; }
  // Tools that ask a table for its selection by rows and columns (the AT-SPI table does) learn
  // the selected day's row and column: the one cell where they cross.
  int selectedColumnCount() const override { return 1; }
  int selectedRowCount() const override { return 1; }
  int columnCount() const override { return kGridColumns; }
  int rowCount() const override { return kDayRows; }
  QList<int> selectedColumns() const override { return {SelectedCell(Grid()).col}; }
  QList<int> selectedRows() const override { return {SelectedCell(Grid()).row - 1}; }
  bool isColumnSelected(int column) const override { return column == SelectedCell(Grid()).col; }
  bool isRowSelected(int row) const override { return row == SelectedCell(Grid()).row - 1; }
  // The selection is always exactly one day, so whole rows and columns can't be selected or
  // cleared; the day changes through a cell's press action.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  // The cast holds because the constructor accepts nothing but a MonthGrid.
  MonthGrid& Grid() const { return *static_cast<MonthGrid*>(widget()); }

  // Filled by the const child(), hence mutable; indexed as IndexOf counts, 0 until the cell is
  // built.
  mutable std::array<QAccessible::Id, kCells> ids_{};
};

void SendForCell(MonthGrid& grid, QAccessible::Event type, GridCell cell) {
  QAccessibleEvent event(&grid, type);
  // The event names the widget as its object and the cell by child index, since cells have no
  // QObject of their own.
  event.setChild(IndexOf(cell));
  Announce(event);
}

}  // namespace

QAccessibleInterface* NewMonthGridAccessible(MonthGrid* grid) {
  return new GridAccessible(grid);
}

// Needs the new date already stored in the grid, as SetValue does before calling.
void AnnounceDateChange(MonthGrid& grid, TDateTime before) {
  const year_month_day from = DateToYmd(before);
  const year_month_day to = DateToYmd(grid.Value());
  // Dates are compared without their time, so a new time on the same day announces nothing.
  if (from == to) return;
  // The year counts too: going from May of one year to May of the next changes the table's name.
  if (from.year() != to.year() || from.month() != to.month()) {
    QAccessibleEvent named(&grid, QAccessible::NameChanged);
    Announce(named);
  }
  SendForCell(grid, QAccessible::Selection, SelectedCell(grid));
  // Focus goes last, so a screen reader ends on the day: from January 31 to February 1 it hears
  // the new name, the selection, then the focused cell.
  if (grid.hasFocus()) SendForCell(grid, QAccessible::Focus, SelectedCell(grid));
}

void AnnounceFocusedDay(MonthGrid& grid) {
  SendForCell(grid, QAccessible::Focus, SelectedCell(grid));
}
