#include "platform/controls/TListBox.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>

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

// The user's moves of the selection, told apart from the program's.
class LineView : public QListView {
 public:
  using QListView::QListView;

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
    QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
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
    QListView::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QListView::mouseReleaseEvent(event);  // emits clicked() for a press and release on one line
    // A press dragged to another line moved the selection without a click on one line.
    if (event->button() == Qt::LeftButton && !clickSeen_ && SelectedRow() != rowAtPress_) {
      Moved();
    }
  }
  void focusInEvent(QFocusEvent* event) override {
    QListView::focusInEvent(event);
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
    QListView::keyPressEvent(event);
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
  view->setUniformItemSizes(true);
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
