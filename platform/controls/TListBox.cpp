// SPDX-License-Identifier: MIT
#include "platform/controls/TListBox.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAccessible>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>

#include "platform/controls/Accessibility.h"
#include "platform/controls/Application.h"
#include "platform/controls/Look.h"
#include "platform/runtime/CodePage1252.h"

namespace {

constexpr int kItemHeight = 13;

// Rows are read from the lines as the view paints them; the model only keeps the count the view
// was last told, so every change reaches the view bracketed as Qt expects.
class LineModel : public QAbstractListModel {
 public:
  explicit LineModel(const TStrings& lines) : lines_(lines) {}

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= lines_.Count()) return {};
    if (role == Qt::SizeHintRole) return QSize(1, kItemHeight);
    if (role != Qt::DisplayRole) return {};
    try {
      return FromCp1252(lines_.Get(index.row()));
    } catch (...) {
      return {};
    }
  }

  void Reset() {
    beginResetModel();
    rows_ = lines_.Count();
    endResetModel();
  }
  void Inserted(int row) {
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
  }
  void Removed(int row) {
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
  }

 private:
  const TStrings& lines_;
  int rows_ = 0;
};

// Rows of one height, so every row's place is a product and no change of the lines costs more
// than the rows on screen: a list of a million lines takes a line in or out at once, where a
// list view lays out every row again. It is a list view for what sees it from outside (the
// accessibility tools read it as a list of its lines), but places, paints and scrolls its rows
// itself and never runs the list view's layout. The scroll bar counts rows, as a list box does.
class RowView : public QListView, public DescribedList {
 public:
  explicit RowView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    verticalScrollBar()->setSingleStep(1);
  }

  void setModel(QAbstractItemModel* model) override {
    QAbstractItemView::setModel(model);
    if (model) connect(model, &QAbstractItemModel::rowsRemoved, this, &RowView::Changed);
  }

  QRect visualRect(const QModelIndex& index) const override {
    if (!index.isValid()) return {};
    return {0, (index.row() - TopRow()) * kItemHeight, viewport()->width(), kItemHeight};
  }

  QModelIndex indexAt(const QPoint& point) const override {
    if (!model() || point.y() < 0) return {};
    const int row = TopRow() + point.y() / kItemHeight;
    return row < Rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
  }

  void scrollTo(const QModelIndex& index, ScrollHint hint) override {
    if (!index.isValid()) return;
    updateGeometries();
    const int row = index.row();
    const int shown = std::max(1, RowsShown());
    int top = TopRow();
    if (hint == PositionAtTop || (hint == EnsureVisible && row < top)) {
      top = row;
    } else if (hint == PositionAtBottom || (hint == EnsureVisible && row >= top + shown)) {
      top = row - shown + 1;
    } else if (hint == PositionAtCenter) {
      top = row - shown / 2;
    }
    verticalScrollBar()->setValue(top);
  }

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
    if (Rows() == 0) return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const int page = std::max(1, RowsShown());
    int row = current;
    switch (action) {
      case MoveUp:
      case MovePrevious:
        row = current < 0 ? 0 : current - 1;
        break;
      case MoveDown:
      case MoveNext:
        row = current + 1;
        break;
      case MovePageUp:
        row = current - page;
        break;
      case MovePageDown:
        row = current + page;
        break;
      case MoveHome:
        row = 0;
        break;
      case MoveEnd:
        row = Rows() - 1;
        break;
      default:
        return currentIndex();
    }
    return model()->index(std::clamp(row, 0, Rows() - 1), 0, rootIndex());
  }

  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override { return TopRow() * kItemHeight; }
  bool isIndexHidden(const QModelIndex&) const override { return false; }

  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override {
    if (!model() || !selectionModel()) return;
    const QRect r = rect.normalized();
    const int first = std::max(0, TopRow() + r.top() / kItemHeight);
    const int last = std::min(Rows() - 1, TopRow() + r.bottom() / kItemHeight);
    if (first > last) {
      selectionModel()->select(QItemSelection(), command);
      return;
    }
    selectionModel()->select(
        QItemSelection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex())),
        command);
  }

  QRegion visualRegionForSelection(const QItemSelection& selection) const override {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
      const int first = std::max(range.top(), TopRow());
      const int last = std::min(range.bottom(), TopRow() + RowsShown());
      if (first > last) continue;
      region += QRect(0, (first - TopRow()) * kItemHeight, viewport()->width(),
                      (last - first + 1) * kItemHeight);
    }
    return region;
  }

  void updateGeometries() override {
    const int shown = viewport()->height() / kItemHeight;
    verticalScrollBar()->setPageStep(std::max(1, shown));
    verticalScrollBar()->setRange(0, std::max(0, Rows() - shown));
    QAbstractItemView::updateGeometries();
  }
  // Whatever the view is asked for its whole size gets the rows' size.
  QSize viewportSizeHint() const override { return {viewport()->width(), Rows() * kItemHeight}; }

  void paintEvent(QPaintEvent* event) override {
    if (!model()) return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect area = event->rect();
    const int first = TopRow() + std::max(0, area.top()) / kItemHeight;
    const int last = std::min(Rows() - 1, TopRow() + area.bottom() / kItemHeight);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    QItemSelectionModel* selection = selectionModel();
    for (int row = first; row <= last; ++row) {
      const QModelIndex index = model()->index(row, 0, rootIndex());
      QStyleOptionViewItem rowOption = option;
      rowOption.rect = visualRect(index);
      // A list box's selected line is a flat bar of the highlight colour with its text in the
      // highlight's text colour, the style's own rounded, shaded bar never.
      if (selection && selection->isSelected(index)) {
        painter.fillRect(rowOption.rect, rowOption.palette.brush(QPalette::Highlight));
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
          rowOption.palette.setBrush(group, QPalette::Text,
                                     rowOption.palette.brush(group, QPalette::HighlightedText));
      }
      itemDelegateForIndex(index)->paint(&painter, rowOption, index);
      if (focused && index == current) DrawFocusRect(painter, rowOption.rect);
    }
  }

  // The focus marker: every other pixel of the line's border inverted, so it shows as a dotted
  // frame on the highlight and off it alike.
  static void DrawFocusRect(QPainter& painter, const QRect& line) {
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::white);
    for (int x = line.left(); x <= line.right(); ++x)
      for (int y : {line.top(), line.bottom()})
        if ((x + y) % 2 == 0) painter.drawPoint(x, y);
    for (int y = line.top() + 1; y < line.bottom(); ++y)
      for (int x : {line.left(), line.right()})
        if ((x + y) % 2 == 0) painter.drawPoint(x, y);
    painter.restore();
  }

  // The list view would name the row to the accessibility tools by its own layout, which this
  // view never runs: here a row is its own number.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
      QAccessibleEvent event(this, QAccessible::Focus);
      event.setChild(current.row());
      QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
  }
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
    const QModelIndex row = selected.indexes().value(0);
    if (QAccessible::isActive() && isVisible() && row.isValid()) {
      QAccessibleEvent event(this, QAccessible::SelectionAdd);
      event.setChild(row.row());
      QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
  }

  // The list view's own handlers of these lay out every row; the item view's do not.
  void doItemsLayout() override { QAbstractItemView::doItemsLayout(); }
  void rowsInserted(const QModelIndex& parent, int start, int end) override {
    QAbstractItemView::rowsInserted(parent, start, end);
    Changed();
  }
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  }
  void reset() override {
    QAbstractItemView::reset();
    Changed();
  }
  void resizeEvent(QResizeEvent* event) override {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
  }
  void scrollContentsBy(int, int) override { viewport()->update(); }

 public:
  // After a removal, which the model announces as done.
  void Changed() {
    updateGeometries();
    viewport()->update();
  }

 private:
  int Rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }
  int TopRow() const { return verticalScrollBar()->value(); }
  int RowsShown() const { return viewport()->height() / kItemHeight; }
};

// The user's moves of the selection, told apart from the program's.
class LineView : public RowView {
 public:
  using RowView::RowView;

  std::function<void()> userMoved;  // set and cleared by the owning list box
  std::function<void()> entered;    // likewise

  int SelectedRow() const {
    const QModelIndexList rows =
        selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
  }

 protected:
  // A single-selection list box always keeps the line clicked: no Ctrl+click deselection.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    QItemSelectionModel::SelectionFlags flags = QAbstractItemView::selectionCommand(index, event);
    if (index.isValid() && (flags & QItemSelectionModel::Deselect)) {
      flags = QItemSelectionModel::ClearAndSelect;
    }
    return flags;
  }

  void mousePressEvent(QMouseEvent* event) override {
    // Only the left button picks a line.
    if (event->button() != Qt::LeftButton) {
      event->accept();
      return;
    }
    rowAtPress_ = SelectedRow();
    clickSeen_ = false;
    QAbstractItemView::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QAbstractItemView::mouseReleaseEvent(
        event);  // emits clicked() for a press and release on one line
    // A press dragged to another line moved the selection without a click on one line.
    if (event->button() == Qt::LeftButton && !clickSeen_ && SelectedRow() != rowAtPress_) {
      Moved();
    }
  }
  void focusInEvent(QFocusEvent* event) override {
    QAbstractItemView::focusInEvent(event);
    if (entered) entered();
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int before = SelectedRow();
    // With no line selected, either arrow selects the first line, wherever Qt's current row is.
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (arrow && before == -1 && model() && model()->rowCount() > 0 && selectionModel()) {
      event->accept();
      selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
      Moved();
      return;
    }
    QAbstractItemView::keyPressEvent(event);
    if (SelectedRow() != before) Moved();
  }

 public:
  void Clicked() {
    clickSeen_ = true;
    Moved();
  }

 private:
  void Moved() {
    if (SelectedRow() != -1 && userMoved) userMoved();
  }

  int rowAtPress_ = -1;
  bool clickSeen_ = false;
};

LineView* ViewOf(QWidget* widget) {
  return static_cast<LineView*>(widget);
}

}  // namespace

struct TListBox::Model : TStringsObserver {
  Model(const TStrings& lines, LineView* view) : model(lines), view(view) {}

  void LinesReset() override { model.Reset(); }
  void LineInserted(int index) override { model.Inserted(index); }
  void LineRemoved(int index) override {
    // Taking out the selected line leaves no line selected (Qt would select a neighbour).
    if (view && view->selectionModel() && view->SelectedRow() == index) {
      view->selectionModel()->clear();
    }
    model.Removed(index);
  }

  LineModel model;
  QPointer<LineView> view;
};

TListBox::TListBox(TForm& owner, std::optional<LineOrder> order)
    : TControl(new LineView(ClientWidgetOf(owner))), Items(order) {
  LineView* view = ViewOf(Widget());
  model_ = std::make_unique<Model>(Items, view);
  view->setFrameShape(QFrame::NoFrame);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setTextElideMode(Qt::ElideNone);
  QPalette palette = view->palette();
  palette.setColor(QPalette::Base, ColorOf(kColorPanel));
  view->setPalette(palette);
  view->setModel(&model_->model);
  Items.SetObserver(model_.get());
  QObject::connect(view, &QAbstractItemView::clicked, &model_->model,
                   [view](const QModelIndex&) { view->Clicked(); });
  view->userMoved = [this] {
    Application.Guard([this] {
      if (OnClick) OnClick();
    });
  };
  view->entered = [this] {
    Application.Guard([this] {
      if (OnEnter) OnEnter();
    });
  };
}

TListBox::~TListBox() {
  Items.SetObserver(nullptr);
  if (LineView* view = model_->view) {
    view->userMoved = nullptr;
    view->entered = nullptr;
    view->setModel(nullptr);
  }
}

int TListBox::ItemIndex() const {
  return ViewOf(Widget())->SelectedRow();
}

void TListBox::SetItemIndex(int index) {
  LineView* view = ViewOf(Widget());
  QItemSelectionModel* selection = view->selectionModel();
  if (index < 0 || index >= model_->model.rowCount({})) {
    selection->clear();
    return;
  }
  const QModelIndex row = model_->model.index(index);
  // The view scrolls to its new current line itself, or as soon as it is shown.
  selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
}
