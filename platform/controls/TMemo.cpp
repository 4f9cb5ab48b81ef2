// SPDX-License-Identifier: MIT
#include "platform/controls/TMemo.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

#include "platform/controls/Accessibility.h"
#include "platform/controls/Look.h"
#include "platform/controls/SoftBreaks.h"
#include "platform/controls/TypedText.h"
#include "platform/runtime/CodePage1252.h"

namespace {

// What the notes file can hold of a typed or pasted text: a character outside code page 1252
// shows as "?" (TypedText.h), as it will be saved; NUL and Ctrl-Z are left out, which a reader of
// the file takes for its end where a line starts with it.
QString KeepCp1252(const QString& text) {
  QString kept = WithQuestionMarks(text);
  kept.removeIf([](QChar c) { return c == u'\0' || c == u'\x1A'; });
  return kept;
}

// A text box keeps Ctrl+H (delete back) and Ctrl+M (new line) for editing, over any key of its
// window bound to them.
std::optional<int> EditingKeyOf(const QKeyEvent& event) {
  if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return std::nullopt;
  if (event.key() == Qt::Key_H) return Qt::Key_Backspace;
  if (event.key() == Qt::Key_M) return Qt::Key_Return;
  return std::nullopt;
}

class MemoEdit : public QPlainTextEdit, public DescribedNotes {
 public:
  explicit MemoEdit(QWidget* parent) : QPlainTextEdit(parent), keeper_(new SoftBreakKeeper(this)) {}

  // An assistive tool's change, as a paste.
  void ReplaceSelection(QTextCursor& cursor, const QString& text) override {
    InsertWithSoftBreaks(cursor, KeepCp1252(text));
    keeper_->AlignShownPieces();
  }

  // Text with its long lines in pieces, at the cursor in place of the selection.
  void InsertWithSoftBreaks(QTextCursor& cursor, QStringView text) {
    const QString pieces = WithSoftBreaks(text);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int from = cursor.position();
    cursor.insertText(pieces);
    MarkSoftBreaks(document(), from, pieces);
    cursor.endEditBlock();
  }

  // Lines appended by the program wait here and enter the document in one insertion before
  // anything looks at it: one insertion per line would cost the whole document each time.
  QString pending;

  void Flush() {
    if (pending.isEmpty()) return;
    QString text;
    text.swap(pending);
    QTextDocument* document = this->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);  // a load is not undoable
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    InsertWithSoftBreaks(cursor, text);
    document->setUndoRedoEnabled(undo);
  }

  void SetText(const QString& text) {
    pending.clear();
    const QString pieces = WithSoftBreaks(text);
    setPlainText(pieces);
    QTextDocument* document = this->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);  // a load is not undoable
    MarkSoftBreaks(document, 0, pieces);
    document->setUndoRedoEnabled(undo);
  }

 protected:
  bool event(QEvent* event) override {
    Flush();
    if (event->type() == QEvent::ShortcutOverride &&
        EditingKeyOf(*static_cast<QKeyEvent*>(event))) {
      event->accept();
      return true;
    }
    return QPlainTextEdit::event(event);
  }
  bool viewportEvent(QEvent* event) override {
    Flush();
    if (event->type() == QEvent::Paint) keeper_->AlignShownPieces();
    return QPlainTextEdit::viewportEvent(event);
  }

  // On a dense screen the outlines' full hinting gives the pane's face a negative leading, and
  // the editor sets wrapped lines that much closer (12 pixels at 11, where every other line of the
  // window is 13); hinted only vertically the face keeps its ascent and descent and no leading.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange && devicePixelRatioF() > 1.0 &&
        font().hintingPreference() == QFont::PreferDefaultHinting) {
      QFont lines = font();
      lines.setHintingPreference(QFont::PreferVerticalHinting);
      setFont(lines);  // comes back here, hinted so
    }
    QPlainTextEdit::changeEvent(event);
  }

  // On a long line the plain editing keys edit as one block, which the piece ends it moves then
  // join: one undo takes back the key and the moves. Qt's own handling of a key leaves no block
  // to join (and must not run inside one, whose layout waits for its end).
  void keyPressEvent(QKeyEvent* event) override {
    const int typedTo = typedTo_;
    typedTo_ = -1;
    // A run of typing that began on a long line goes on as one step where the line's pieces
    // have become one.
    const bool continued = typedTo >= 0 && textCursor().position() == typedTo;
    if ((keeper_->OnALongLine() || continued) && EditOnALongLine(*event, typedTo)) {
      keeper_->AlignShownPieces();
      ensureCursorVisible();
      event->accept();
      if (typing_) typedTo_ = textCursor().position();
      return;
    }
    EditByKey(event);
    // Undo and redo give back states whose ends were in place; a move now would cost the redo.
    const bool history = event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
    if (!history && keeper_->OnALongLine()) keeper_->AlignShownPieces();
  }

  // Characters typed one after the other are one step to undo, as elsewhere in the pane.
  bool EditOnALongLine(const QKeyEvent& event, int typedTo) {
    const bool plain = (event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == 0;
    const QString text = event.text();
    const bool typed = plain && !text.isEmpty() && text.front().isPrint();
    const bool enter = plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
    const bool back = event.modifiers() == Qt::NoModifier && event.key() == Qt::Key_Backspace;
    const bool forward = event.modifiers() == Qt::NoModifier && event.key() == Qt::Key_Delete;
    if ((!typed && !enter && !back && !forward) || isReadOnly()) return false;
    TypeInTheTextsFormat();
    QTextCursor cursor = textCursor();
    typing_ = typed && !cursor.hasSelection();
    if (typing_ && cursor.position() == typedTo && document()->isUndoAvailable())
      cursor.joinPreviousEditBlock();
    else
      cursor.beginEditBlock();
    if (typed) cursor.insertText(KeepCp1252(text));
    if (enter) cursor.insertBlock(cursor.blockFormat(), QTextCharFormat());
    if (back && !cursor.hasSelection()) cursor.deletePreviousChar();
    if (forward && !cursor.hasSelection()) cursor.deleteChar();
    if ((back || forward) && cursor.hasSelection()) cursor.removeSelectedText();
    cursor.endEditBlock();
    setTextCursor(cursor);
    return true;
  }

  void EditByKey(QKeyEvent* event) {
    TypeInTheTextsFormat();
    if (const std::optional<int> key = EditingKeyOf(*event)) {
      // Through the event filters, as the key it stands for, so soft breaks are kept whole.
      QKeyEvent plain(QEvent::KeyPress, *key, Qt::NoModifier);
      QCoreApplication::sendEvent(this, &plain);
      event->accept();
      return;
    }
    const QString text = event->text();
    if (!text.isEmpty() && !FitsCp1252(text)) {
      const QString kept = KeepCp1252(text);
      if (!kept.isEmpty()) insertPlainText(kept);
      event->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    TypeInTheTextsFormat();
    const QString commit = event->commitString();
    if (FitsCp1252(commit)) {
      QPlainTextEdit::inputMethodEvent(event);
      return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(KeepCp1252(commit), event->replacementStart(),
                             event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&filtered);
  }

  void insertFromMimeData(const QMimeData* source) override {
    if (!source || !source->hasText()) return;
    QTextCursor cursor = textCursor();
    InsertWithSoftBreaks(cursor, KeepCp1252(source->text()));
    setTextCursor(cursor);
    keeper_->AlignShownPieces();
    ensureCursorVisible();
  }

  // Where a piece holds nothing but its break, the cursor would take the break's format.
  void TypeInTheTextsFormat() {
    if (IsSoftBreakFormat(textCursor().charFormat())) setCurrentCharFormat(QTextCharFormat());
  }

  QMimeData* createMimeDataFromSelection() const override {
    auto* data = new QMimeData;
    data->setText(WithoutSoftBreaks(textCursor().selectedText(), u"\n"));
    return data;
  }

 private:
  SoftBreakKeeper* keeper_;  // owned by this edit as its child
  // Where the last key typed on a long line left the cursor; -1 after any other key.
  int typedTo_ = -1;
  bool typing_ = false;
};

MemoEdit* AsEdit(QWidget* w) {
  return static_cast<MemoEdit*>(w);
}

}  // namespace

TMemo::TMemo(TForm& owner) : TControl(new MemoEdit(ClientWidgetOf(owner))) {
  MemoEdit* edit = AsEdit(Widget());
  edit->setFrameShape(QFrame::NoFrame);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Tab moves on to the next control; Enter starts a new line.
  edit->setTabChangesFocus(true);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, ColorOf(kColorPanel));
  edit->setPalette(palette);
}

std::string TMemo::Text() const {
  MemoEdit* edit = AsEdit(Widget());
  edit->Flush();
  // The raw text keeps no-break spaces as they are; line and paragraph separators become CR LF,
  // and the pieces of a long line are one line again.
  return ToCp1252(WithoutSoftBreaks(edit->document()->toRawText(), u"\r\n"));
}

void TMemo::SetText(const std::string& text) {
  AsEdit(Widget())->SetText(FromCp1252(text));
}

void TMemo::Clear() {
  MemoEdit* edit = AsEdit(Widget());
  edit->pending.clear();
  edit->clear();
}

void TMemo::AppendLine(const std::string& line) {
  MemoEdit* edit = AsEdit(Widget());
  edit->pending += FromCp1252(line);
  edit->pending += QChar(u'\n');
}
