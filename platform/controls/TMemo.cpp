// SPDX-License-Identifier: MIT
#include "platform/controls/TMemo.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <optional>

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

class MemoEdit : public QPlainTextEdit {
 public:
  explicit MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {}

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
    cursor.insertText(WithSoftBreaks(text));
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
    return QPlainTextEdit::viewportEvent(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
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
    if (source && source->hasText()) insertPlainText(WithSoftBreaks(KeepCp1252(source->text())));
  }

  QMimeData* createMimeDataFromSelection() const override {
    auto* data = new QMimeData;
    data->setText(WithoutSoftBreaks(textCursor().selectedText(), u"\n"));
    return data;
  }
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
  new SoftBreakKeeper(edit);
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
  MemoEdit* edit = AsEdit(Widget());
  edit->pending.clear();
  edit->setPlainText(WithSoftBreaks(FromCp1252(text)));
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
