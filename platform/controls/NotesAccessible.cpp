// SPDX-License-Identifier: MIT
#include "platform/controls/NotesAccessible.h"

#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/controls/Accessibility.h"
#include "platform/controls/PieceJoins.h"
#include "platform/controls/SoftBreaks.h"

namespace {

class NotesAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  explicit NotesAccessible(QPlainTextEdit* edit)
      : QAccessibleWidget(edit, QAccessible::EditableText),
        joins_(std::make_unique<PieceJoins>(*edit->document())) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return joins_->Text(0, joins_->Length());
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    state.readOnly = Edit()->isReadOnly();
    state.editable = !Edit()->isReadOnly();
    return state;
  }

  // The text interface, in the line's offsets.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    const QTextCursor cursor = Edit()->textCursor();
    if (index != 0 || !cursor.hasSelection()) return;
    *start = joins_->OffsetOf(cursor.selectionStart());
    *end = joins_->OffsetOf(cursor.selectionEnd());
  }
  int selectionCount() const override { return Edit()->textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index != 0) return;
    QTextCursor cursor = Edit()->textCursor();
    cursor.clearSelection();
    Edit()->setTextCursor(cursor);
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    QTextCursor cursor = Edit()->textCursor();
    cursor.setPosition(joins_->PositionOf(start));
    cursor.setPosition(joins_->PositionOf(end), QTextCursor::KeepAnchor);
    Edit()->setTextCursor(cursor);
  }
  int cursorPosition() const override { return joins_->OffsetOf(Edit()->textCursor().position()); }
  void setCursorPosition(int position) override {
    QTextCursor cursor = Edit()->textCursor();
    cursor.setPosition(joins_->PositionOf(position));
    Edit()->setTextCursor(cursor);
  }
  QString text(int start, int end) const override { return joins_->Text(start, end); }
  int characterCount() const override { return joins_->Length(); }

  // A line of the pane never runs over a piece's end, so the shown line is found in one piece.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    if (boundary != QAccessible::LineBoundary)
      return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
    ShownLine(offset, start, end);
    return joins_->Text(*start, *end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    if (boundary != QAccessible::LineBoundary)
      return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
    ShownLine(offset, start, end);
    if (*start == 0) {
      *start = *end = -1;
      return {};
    }
    ShownLine(*start - 1, start, end);
    return joins_->Text(*start, *end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    if (boundary != QAccessible::LineBoundary)
      return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
    ShownLine(offset, start, end);
    if (*end >= joins_->Length()) {
      *start = *end = -1;
      return {};
    }
    ShownLine(*end, start, end);
    return joins_->Text(*start, *end);
  }

  QRect characterRect(int offset) const override {
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(joins_->PositionOf(offset));
    QRect rect = Edit()->cursorRect(cursor);
    cursor.setPosition(joins_->PositionOf(offset + 1));
    const QRect next = Edit()->cursorRect(cursor);
    if (next.top() == rect.top() && next.left() > rect.left()) rect.setRight(next.left() - 1);
    return QRect(Edit()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Edit()->viewport()->mapFromGlobal(point);
    if (!Edit()->viewport()->rect().contains(local)) return -1;
    return joins_->OffsetOf(Edit()->cursorForPosition(local).position());
  }
  void scrollToSubstring(int start, int) override {
    // Brought into view through the cursor, which then goes back where it was without the view
    // following it.
    QPlainTextEdit* edit = Edit();
    const QTextCursor kept = edit->textCursor();
    const bool blocked = edit->blockSignals(true);
    QTextCursor cursor(edit->document());
    cursor.setPosition(joins_->PositionOf(start));
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    const int shown = edit->verticalScrollBar()->value();
    edit->setTextCursor(kept);
    edit->verticalScrollBar()->setValue(shown);
    edit->blockSignals(blocked);
  }
  QString attributes(int offset, int* start, int* end) const override {
    // One plain face for the whole text.
    *start = 0;
    *end = std::max(offset, joins_->Length());
    return {};
  }

  // The editable text interface, as typing or pasting would change it.
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    if (Edit()->isReadOnly()) return;
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(joins_->PositionOf(start));
    cursor.setPosition(joins_->PositionOf(end), QTextCursor::KeepAnchor);
    if (auto* notes = dynamic_cast<DescribedNotes*>(Edit())) notes->ReplaceSelection(cursor, text);
  }

  // An announcement in the document's places, in the line's offsets; none when it announces
  // nothing the line has (a piece's end that moved).
  std::unique_ptr<QAccessibleEvent> Translated(QAccessibleEvent& event) {
    QObject* object = event.object();
    // The editor announces a change from its own answer to the change's signal, which may come
    // before the joins hear of it.
    if (event.type() != QAccessible::TextCaretMoved &&
        event.type() != QAccessible::TextSelectionChanged)
      joins_->Invalidate();
    switch (event.type()) {
      case QAccessible::TextCaretMoved: {
        const auto& moved = static_cast<QAccessibleTextCursorEvent&>(event);
        return std::make_unique<QAccessibleTextCursorEvent>(
            object, joins_->OffsetOf(moved.cursorPosition()));
      }
      case QAccessible::TextSelectionChanged: {
        const auto& selected = static_cast<QAccessibleTextSelectionEvent&>(event);
        auto out = std::make_unique<QAccessibleTextSelectionEvent>(
            object, joins_->OffsetOf(selected.selectionStart()),
            joins_->OffsetOf(selected.selectionEnd()));
        out->setCursorPosition(joins_->OffsetOf(selected.cursorPosition()));
        return out;
      }
      case QAccessible::TextInserted: {
        const auto& inserted = static_cast<QAccessibleTextInsertEvent&>(event);
        const QString text = WithoutSoftBreaks(inserted.textInserted(), u"\n");
        Gone(0, 0);
        if (text.isEmpty()) return nullptr;
        return std::make_unique<QAccessibleTextInsertEvent>(
            object, joins_->OffsetOf(inserted.changePosition()), text);
      }
      case QAccessible::TextRemoved: {
        const auto& removed = static_cast<QAccessibleTextRemoveEvent&>(event);
        const int gone = Gone(static_cast<int>(removed.textRemoved().size()), 0);
        if (gone <= 0) return nullptr;
        return std::make_unique<QAccessibleTextRemoveEvent>(
            object, joins_->OffsetOf(removed.changePosition()), QString(gone, u' '));
      }
      case QAccessible::TextUpdated: {
        const auto& updated = static_cast<QAccessibleTextUpdateEvent&>(event);
        const QString text = WithoutSoftBreaks(updated.textInserted(), u"\n");
        const int gone =
            Gone(static_cast<int>(updated.textRemoved().size()), static_cast<int>(text.size()));
        if (gone <= 0 && text.isEmpty()) return nullptr;
        return std::make_unique<QAccessibleTextUpdateEvent>(
            object, joins_->OffsetOf(updated.changePosition()), QString(std::max(gone, 0), u' '),
            text);
      }
      default:
        return nullptr;
    }
  }

 private:
  QPlainTextEdit* Edit() const { return static_cast<QPlainTextEdit*>(widget()); }

  // The shown line that holds the offset: its start, and the start of the line after it.
  void ShownLine(int offset, int* start, int* end) const {
    QTextCursor cursor(Edit()->document());
    cursor.setPosition(joins_->PositionOf(offset));
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    const int inBlock = cursor.position() - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    int from = block.position();
    int to = block.position() + block.length() - 1;
    if (line.isValid()) {
      from = block.position() + line.textStart();
      to = std::min(to, from + line.textLength());
    }
    *start = joins_->OffsetOf(from);
    *end = joins_->OffsetOf(to);
    // A line's end is its line break, when it has one: the break belongs to the line.
    if (!EndsInSoftBreak(block) && block.next().isValid() &&
        to == block.position() + block.length() - 1)
      *end += 1;
  }

  // How many of the line's characters a change took away that added `added`: what the length
  // lost and the change added again. Before the first change the length is not known, and the
  // count is Qt's, `reported`.
  int Gone(int reported, int added) {
    const int before = std::exchange(length_, joins_->Length());
    return before < 0 ? reported : before - length_ + added;
  }

  std::unique_ptr<PieceJoins> joins_;
  // The text's length when the last change was announced.
  int length_ = -1;
};

void PassOn(QAccessibleEvent* event, bool translated);

void Translate(QAccessibleEvent* event) {
  // Qt calls the handler also while no tool listens; then there is nobody to tell. What does not
  // count in the text (the focus, a state) passes on as it is.
  if (!QAccessible::isActive() || !dynamic_cast<DescribedNotes*>(event->object()) ||
      !dynamic_cast<QAccessibleTextCursorEvent*>(event))
    return PassOn(event, false);
  if (std::unique_ptr<QAccessibleEvent> translated = NotesAnnouncement(*event))
    PassOn(translated.get(), true);
}

// Qt gives an announcement to the platform only while no handler is installed. What this
// program says of its own goes the way of its other announcements (Accessibility.h).
void PassOn(QAccessibleEvent* event, bool translated) {
  QAccessible::installUpdateHandler(nullptr);
  if (translated)
    Announce(*event);
  else
    QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&Translate);
}

}  // namespace

std::unique_ptr<QAccessibleEvent> NotesAnnouncement(QAccessibleEvent& event) {
  QObject* object = event.object();
  if (!dynamic_cast<DescribedNotes*>(object) || !dynamic_cast<QAccessibleTextCursorEvent*>(&event))
    return nullptr;
  auto* notes = dynamic_cast<NotesAccessible*>(QAccessible::queryAccessibleInterface(object));
  return notes ? notes->Translated(event) : nullptr;
}

QAccessibleInterface* NewNotesAccessible(QPlainTextEdit* edit) {
  return new NotesAccessible(edit);
}

void InstallNotesAnnouncements() {
  QAccessible::installUpdateHandler(&Translate);
}
