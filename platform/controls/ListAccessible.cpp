// SPDX-License-Identifier: MIT
#include "platform/controls/ListAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPointer>
#include <unordered_map>

#include "platform/controls/InView.h"

namespace {

// Gives an invalid index instead of failing when there is no model or the row is out of range, so
// a line object whose row has gone finds itself invalid.
QModelIndex RowIndex(const QAbstractItemView& view, int row) {
  const QAbstractItemModel* model = view.model();
  if (!model || row < 0 || row >= model->rowCount(view.rootIndex())) return {};
  return model->index(row, 0, view.rootIndex());
}

// A line of the list. Lines have no object of their own, so they live in QAccessible's registry
// under ids that the list keeps and frees whenever its lines change.
class LineAccessible : public QAccessibleInterface {
 public:
  LineAccessible(QAbstractItemView* view, int row) : view_(view), row_(row) {}

  bool isValid() const override { return view_ && RowIndex(*view_, row_).isValid(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!view_ || t != QAccessible::Name) return {};
    // An invalid index yields an empty variant, so a row that has gone has an empty name.
    return RowIndex(*view_, row_).data(Qt::DisplayRole).toString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!view_) return {};
    const QRect line = view_->visualRect(RowIndex(*view_, row_));
    // visualRect answers in viewport coordinates, so the viewport does the mapping; the view's own
    // origin would be off by its frame.
    return {view_->viewport()->mapToGlobal(line.topLeft()), line.size()};
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    const QModelIndex index = view_ ? RowIndex(*view_, row_) : QModelIndex();
    if (!index.isValid()) {
      state.invalid = true;
      return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.invisible = !view_->isVisible();
    const QRect line = view_->visualRect(index);
    // Two ways to be out of sight: the whole list lies outside the window, or the line is scrolled
    // out of the list's viewport.
    state.offscreen = OutOfView(*view_) || !view_->viewport()->rect().intersects(line);
    const QItemSelectionModel* selection = view_->selectionModel();
    state.selected = selection && selection->isSelected(index);
    state.focused = view_->hasFocus() && view_->currentIndex() == index;
    return state;
  }

 private:
  // Turns null when the view is destroyed, hence the test before each use.
  QPointer<QAbstractItemView> view_;
  int row_;
};

// Makes line objects on demand: child registers one for a row and notes its id, later calls get
// the same object back, and Forget drops them all once the rows may have moved.
class ListAccessibleImpl : public QAccessibleWidget {
 public:
  explicit ListAccessibleImpl(QAbstractItemView* view)
      : QAccessibleWidget(view, QAccessible::List) {
    if (QAbstractItemModel* model = view->model()) {
      // Any change of the lines renumbers them: the line objects are made anew when asked for.
      const auto forget = [this] { Forget(); };
      // The view is the context object because this class is no QObject, so the connections don't
      // end with it by themselves. A changed text needs no signal here: a line reads it from the
      // model at each call.
      connections_ = {
          QObject::connect(model, &QAbstractItemModel::modelReset, view, forget),
          QObject::connect(model, &QAbstractItemModel::layoutChanged, view, forget),
          QObject::connect(model, &QAbstractItemModel::rowsInserted, view, forget),
          QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, forget),
      };
    }
  }
  ~ListAccessibleImpl() override {
    // Disconnect comes first: the lambdas hold this, and a model that outlives it would otherwise
    // call Forget on a destroyed object.
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
    Forget();
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.offscreen = OutOfView(*View());
    // The line the keyboard is on claims the focus; the list does while there is none.
    if (state.focused && View()->currentIndex().isValid()) state.focused = false;
    return state;
  }

  int childCount() const override {
    const QAbstractItemModel* model = View()->model();
    return model ? model->rowCount(View()->rootIndex()) : 0;
  }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // A row not asked for before gets a new entry with id 0, which means not registered yet.
    QAccessible::Id& id = ids_[index];
    if (!id) id = QAccessible::registerAccessibleInterface(new LineAccessible(View(), index));
    return QAccessible::accessibleInterface(id);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Compares registry ids, so only lines that child has handed out since the last Forget are
    // found; others give -1.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (const auto& [row, known] : ids_)
      if (known == id) return row;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The point comes in screen coordinates, while indexAt expects the viewport's. Blank space
    // below the last line gives no child.
    const QPoint at = View()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = View()->indexAt(at);
    return index.isValid() ? child(index.row()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex current = View()->currentIndex();
    // Same condition as a line's focused state, so both name the same line.
    return View()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
  }

 private:
  QAbstractItemView* View() const { return static_cast<QAbstractItemView*>(widget()); }
  // Deletes the line objects themselves, so pointers got from child are dead afterwards. Clearing
  // the map keeps child from looking up freed ids.
  void Forget() const {
    for (const auto& [row, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    ids_.clear();
  }

  // Row to registry id, only for rows asked for so far; mutable because the const child fills it.
  mutable std::unordered_map<int, QAccessible::Id> ids_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace

QAccessibleInterface* NewListAccessible(QAbstractItemView* view) {
  return new ListAccessibleImpl(view);
}
