// SPDX-License-Identifier: MIT
#include "platform/controls/SoftBreaks.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>

#include "platform/controls/LineWords.h"

namespace {

constexpr char16_t kParagraphSeparator = u'\u2029';
constexpr char16_t kLineSeparator = u'\u2028';

// A blank before a break lets the line wrap there, so the break is a word of its own.
bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t';
}

// The position between a piece's soft break and its end.
bool AfterSoftBreak(const QTextDocument* document, int position) {
  const QTextBlock block = document->findBlock(position);
  return EndsInSoftBreak(block) && position == block.position() + block.length() - 1;
}

// A position before or after a piece's soft break, where no cursor stands: in the line both are
// the place of the next piece's start, and a cursor on either would be one place twice.
bool OnABreak(const QTextDocument* document, int position) {
  const QTextBlock block = document->findBlock(position);
  return EndsInSoftBreak(block) && position >= block.position() + block.length() - 2;
}

// The next piece's start, past a piece that holds nothing but its break.
int PastBreaks(const QTextDocument* document, int position) {
  while (OnABreak(document, position)) position = document->findBlock(position).next().position();
  return position;
}

int BeforeBreaks(const QTextDocument* document, int position);

// Where a cursor that came to a break from `from` by a key stands in the line. A step over the
// join goes one character on or back, so each arrow press moves one character; anything else (End,
// a line up or down) goes where the cursor of a paragraph would go: before a blank that hangs at
// the line's end, or else at the next line's start, the place after the join.
int Settled(const QTextDocument* document, int position, int from) {
  const QTextBlock piece = document->findBlock(position);
  const int breakAt = piece.position() + piece.length() - 2;
  if (position == breakAt + 1 && from == breakAt + 2) return BeforeBreaks(document, position);
  if (position == breakAt && from == breakAt - 1) return PastBreaks(document, position);
  if (breakAt > piece.position() && IsBlank(document->characterAt(breakAt - 1))) return breakAt - 1;
  return PastBreaks(document, position);
}

// Where a click that hit a break stands in the line, as in a paragraph: just past the last
// character of a line without a blank at its end, the join; farther past it, or past a blank, the
// place before that last character, on the clicked line.
int Pointed(const QTextDocument* document, int position) {
  const QTextBlock piece = document->findBlock(position);
  const int breakAt = piece.position() + piece.length() - 2;
  const bool blank = breakAt > piece.position() && IsBlank(document->characterAt(breakAt - 1));
  if (position == breakAt && !blank) return PastBreaks(document, position);
  return BeforeBreaks(document, position);
}

// The place before the character that comes before the join, or the first place after it when
// there is none.
int BeforeBreaks(const QTextDocument* document, int position) {
  const int start = position;
  while (OnABreak(document, position)) {
    const QTextBlock block = document->findBlock(position);
    position = block.position() + block.length() - 3;  // before the break's character before
    if (position < 0) return PastBreaks(document, start);
  }
  return position;
}

// A range to remove that takes a soft break must take its piece's end too: the two pieces become
// one, and no line break appears where there was none.
void RemoveWhole(QTextCursor cursor) {
  int from = std::min(cursor.anchor(), cursor.position());
  int to = std::max(cursor.anchor(), cursor.position());
  const QTextDocument* document = cursor.document();
  if (AfterSoftBreak(document, to)) ++to;
  if (AfterSoftBreak(document, from)) ++from;
  if (from >= to) return;
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

// How far back a soft break at the position must reach to stand on the line of the blanks before
// it: their width, and a pixel for the rounding of each advance; none after any other character.
qreal BlanksBefore(const QTextDocument* document, int position) {
  if (position == 0 || !IsBlank(document->characterAt(position - 1))) return 0;
  const QTextBlock block = document->findBlock(position);
  const QFontMetricsF metrics(document->defaultFont());
  qreal width = 0;
  for (int at = position - 1; at >= block.position(); --at) {
    const QChar c = document->characterAt(at);
    if (!IsBlank(c)) break;
    width +=
        c == u'\t' ? document->defaultTextOption().tabStopDistance() : metrics.horizontalAdvance(c);
  }
  return width > 0 ? width + 1 : 0;
}

// A soft break drawn in a one-pixel size: no face has a glyph for it, and at the pane's size the
// face that would stand in for it has taller lines than the pane's own. Where a piece ends in a
// blank at the edge of the pane, the blank hangs past the edge only as long as nothing follows it:
// the break would go down to a line of its own, two pixels high, a gap in the paragraph. Drawn
// back over the blanks before it, the break stands on their line as if they still hung; nothing is
// drawn after it, and no cursor stands after it. After any other character it has no width: the
// character's word wraps as its own width says.
QTextCharFormat SoftBreakFormat(qreal reach) {
  QTextCharFormat format;
  format.setProperty(QTextFormat::FontPixelSize, 1);
  if (reach > 0) {
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(-reach);
  }
  return format;
}

// Whether the soft break at the position reaches back as far as the blanks before it ask.
bool FitsItsPlace(const QTextDocument* document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(document));
  cursor.setPosition(position + 1);  // the format of the character before
  return qFuzzyCompare(1 - cursor.charFormat().fontLetterSpacing(),
                       1 + BlanksBefore(document, position));
}

void MarkSoftBreakAt(QTextDocument* document, int position, qreal reach) {
  QTextCursor cursor(document);
  cursor.setPosition(position);
  cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
  cursor.mergeCharFormat(SoftBreakFormat(reach));
}

// How much of a piece's end to look past, to see where its last line would end in the whole
// line: more than the widest line of the narrowest characters holds.
constexpr int kLookAhead = 512;

void MarkEachSoftBreak(QTextDocument* document, int from, QStringView inserted) {
  for (qsizetype i = inserted.indexOf(QChar(kSoftBreak)); i >= 0;
       i = inserted.indexOf(QChar(kSoftBreak), i + 1)) {
    const int position = from + static_cast<int>(i);
    if (document->characterAt(position) == QChar(kSoftBreak)) {
      // Most breaks follow a character of the same insertion that is no blank.
      const bool plain = i > 0 && !IsBlank(inserted[i - 1]);
      MarkSoftBreakAt(document, position, plain ? 0 : BlanksBefore(document, position));
      continue;
    }
    // The insertion did not keep one character for one: find the breaks block by block.
    QTextBlock block = document->findBlock(from);
    const QTextBlock last = document->findBlock(from + static_cast<int>(inserted.size()));
    for (; block.isValid(); block = block.next()) {
      const int end = block.position() + block.length() - 2;
      if (EndsInSoftBreak(block)) MarkSoftBreakAt(document, end, BlanksBefore(document, end));
      if (block == last) break;
    }
    return;
  }
}

}  // namespace

bool IsSoftBreakFormat(const QTextCharFormat& format) {
  return format.intProperty(QTextFormat::FontPixelSize) == 1;
}

void MarkSoftBreaks(QTextDocument* document, int from, QStringView inserted) {
  // One change for the layout to follow, not one per break.
  QTextCursor batch(document);
  batch.beginEditBlock();
  MarkEachSoftBreak(document, from, inserted);
  batch.endEditBlock();
}

bool EndsInSoftBreak(const QTextBlock& block) {
  if (!block.isValid() || !block.next().isValid()) return false;
  const QString text = block.text();
  return !text.isEmpty() && text.back() == kSoftBreak;
}

QString WithSoftBreaks(QStringView text) {
  QString out;
  out.reserve(text.size() + 2 * (text.size() / kPieceLength) + 1);
  qsizetype start = 0;
  for (;;) {
    qsizetype newline = text.indexOf(u'\n', start);
    if (newline < 0) newline = text.size();
    qsizetype end = newline;
    if (end > start && text[end - 1] == u'\r') --end;
    qsizetype piece = start;
    while (end - piece > kPieceLength) {
      qsizetype cut = piece + kPieceLength;
      for (qsizetype k = cut; k > piece + kPieceLength * 3 / 4; --k) {
        if (text[k - 1] == u' ') {
          cut = k;
          break;
        }
      }
      out.append(text.mid(piece, cut - piece));
      out.append(QChar(kSoftBreak));
      out.append(QChar(u'\n'));
      piece = cut;
    }
    out.append(text.mid(piece, newline - piece));
    if (newline >= text.size()) break;
    out.append(QChar(u'\n'));
    start = newline + 1;
  }
  return out;
}

QString WithoutSoftBreaks(QStringView raw, QStringView newline) {
  QString out;
  out.reserve(raw.size() + raw.size() / 16);
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char16_t c = raw[i].unicode();
    if (c == kSoftBreak) {
      // Before a piece's end both go; anywhere else (pieces joined by an edit) only the break.
      if (i + 1 < raw.size() && raw[i + 1] == QChar(kParagraphSeparator)) ++i;
    } else if (c == kParagraphSeparator || c == kLineSeparator) {
      out.append(newline);
    } else {
      out.append(QChar(c));
    }
  }
  return out;
}

SoftBreakKeeper::SoftBreakKeeper(QPlainTextEdit* edit)
    : QObject(edit), edit_(edit), viewport_(edit->viewport()) {
  edit->installEventFilter(this);
  edit->viewport()->installEventFilter(this);
  connect(edit, &QPlainTextEdit::cursorPositionChanged, this,
          &SoftBreakKeeper::KeepCursorOffBreaks);
}

bool SoftBreakKeeper::OnALongLine() const {
  const QTextBlock block = edit_->textCursor().block();
  return EndsInSoftBreak(block) || EndsInSoftBreak(block.previous());
}

void SoftBreakKeeper::AlignShownPieces() {
  QAbstractTextDocumentLayout* layout = edit_->document()->documentLayout();
  const QRect view = edit_->viewport()->rect();
  // Each move changes the piece after it, which may then need one of its own; a bounded number of
  // rounds keeps a paint short whatever happens.
  for (int round = 0; round < 64; ++round) {
    const QTextBlock first = edit_->cursorForPosition(view.topLeft()).block();
    const QTextBlock last = edit_->cursorForPosition(view.bottomLeft()).block();
    bool moved = false;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
      layout->blockBoundingRect(block);  // lays the block out
      if (EndsInSoftBreak(block) && AlignEnd(block)) {
        moved = true;
        break;
      }
      if (block == last) break;
    }
    if (!moved) return;
  }
}

// Where the piece's last line would end if the next piece followed on, and the break moved there
// when it stands elsewhere. The text stays where it is; only the break moves, so the cursor and the
// selection keep their characters.
bool SoftBreakKeeper::AlignEnd(const QTextBlock& piece) {
  const QTextLayout* shown = piece.layout();
  if (!shown || shown->lineCount() == 0) return false;
  const QTextLine last = shown->lineAt(shown->lineCount() - 1);
  const QString text = piece.text();
  const int lastStart = last.textStart();
  const int breakAt = static_cast<int>(text.size()) - 1;  // the soft break's place in the piece
  if (lastStart >= breakAt) return false;                 // a piece that is its break alone
  QString next = piece.next().text();
  if (EndsInSoftBreak(piece.next())) next.chop(1);
  const QString joined = text.mid(lastStart, breakAt - lastStart) + next.left(kLookAhead);

  QTextLayout probe(joined, edit_->document()->defaultFont());
  probe.setTextOption(edit_->document()->defaultTextOption());
  probe.beginLayout();
  QTextLine first = probe.createLine();
  if (!first.isValid()) {
    probe.endLayout();
    return false;
  }
  first.setLineWidth(last.width());
  probe.endLayout();
  const int wrapsAt = lastStart + first.textLength();  // in the piece's own numbering
  // An edit may have changed the character before the break: then it goes back to its place in
  // the format that place asks for.
  if (wrapsAt == breakAt && FitsItsPlace(edit_->document(), piece.position() + breakAt))
    return false;
  // A next piece that fits wholly on the line joins this one, and its own break ends both.
  const int nextLength = static_cast<int>(next.size());
  const int target = std::min(wrapsAt, breakAt + nextLength);

  QTextDocument* document = edit_->document();
  const int breakPosition = piece.position() + breakAt;
  // After an edit the move joins it, and one undo takes back both; after a load there is nothing
  // to undo, and the move is not something to undo either.
  const bool loaded = document->availableUndoSteps() == 0;
  QTextCursor cursor(document);
  moving_ = true;
  if (loaded)
    cursor.beginEditBlock();
  else
    cursor.joinPreviousEditBlock();
  cursor.setPosition(breakPosition);
  cursor.setPosition(breakPosition + 2, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  if (target < breakAt + nextLength) {
    // Past the removed break and its piece's end the numbering is the joined line's.
    cursor.setPosition(piece.position() + target);
    const qreal reach = BlanksBefore(document, cursor.position());
    cursor.insertText(QString(QChar(kSoftBreak)), SoftBreakFormat(reach));
    cursor.insertBlock(cursor.blockFormat(), QTextCharFormat());
  }
  cursor.endEditBlock();
  moving_ = false;
  if (loaded) document->clearUndoRedoStacks(QTextDocument::UndoStack);
  KeepCursorOffBreaks();
  return true;
}

void SoftBreakKeeper::KeepCursorOffBreaks() {
  if (moving_) return;
  QTextCursor cursor = edit_->textCursor();
  const QTextDocument* document = edit_->document();
  int anchor = cursor.anchor();
  int position = cursor.position();
  const bool selection = cursor.hasSelection();
  if (OnABreak(document, position))
    position = pointing_ ? Pointed(document, position) : Settled(document, position, lastPosition_);
  if (!selection)
    anchor = position;
  else if (OnABreak(document, anchor))
    anchor = PastBreaks(document, anchor);
  if (anchor != cursor.anchor() || position != cursor.position()) {
    moving_ = true;
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit_->setTextCursor(cursor);
    moving_ = false;
  }
  lastPosition_ = position;
}

// Ctrl+Left and Ctrl+Right, also with Shift, over the whole line (LineWords.h).
bool SoftBreakKeeper::MoveByWord(const QKeyEvent& key) {
  const bool select =
      key.matches(QKeySequence::SelectNextWord) || key.matches(QKeySequence::SelectPreviousWord);
  const bool next =
      key.matches(QKeySequence::MoveToNextWord) || key.matches(QKeySequence::SelectNextWord);
  if ((!next && !select && !key.matches(QKeySequence::MoveToPreviousWord)) || !OnALongLine())
    return false;
  QTextCursor cursor = edit_->textCursor();
  const QTextDocument& document = *edit_->document();
  cursor.setPosition(next ? NextWordPlace(document, cursor.position())
                          : PreviousWordPlace(document, cursor.position()),
                     select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
  edit_->setTextCursor(cursor);
  edit_->ensureCursorVisible();
  return true;
}

bool SoftBreakKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport_) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::MouseMove)
      pointing_ = true;
    return QObject::eventFilter(watched, event);
  }
  if (watched != edit_ || event->type() != QEvent::KeyPress || edit_->isReadOnly())
    return QObject::eventFilter(watched, event);
  pointing_ = false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (MoveByWord(*key)) return true;
  const QTextCursor cursor = edit_->textCursor();
  // A selection never ends between a break and its piece's end, so removing it is safe.
  if (cursor.hasSelection()) return QObject::eventFilter(watched, event);

  const QTextBlock block = cursor.block();
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const bool atPieceStart =
      cursor.position() == block.position() && EndsInSoftBreak(block.previous());
  const bool atBreak =
      EndsInSoftBreak(block) && cursor.position() == block.position() + block.length() - 2;
  QTextCursor range = cursor;
  // Word and line deletions look past a join as if it were not there.
  const QTextDocument& document = *edit_->document();
  if (key->matches(QKeySequence::DeleteEndOfWord)) {
    range.setPosition(NextWordPlace(document, cursor.position()), QTextCursor::KeepAnchor);
  } else if (key->matches(QKeySequence::DeleteStartOfWord)) {
    range.setPosition(PreviousWordPlace(document, cursor.position()), QTextCursor::KeepAnchor);
  } else if (key->matches(QKeySequence::DeleteEndOfLine)) {
    // To the line's end, its last piece's; at the end, its line break.
    QTextBlock last = block;
    while (EndsInSoftBreak(last)) last = last.next();
    const int end = last.position() + last.length() - 1;
    if (cursor.position() == end)
      range.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    else
      range.setPosition(end, QTextCursor::KeepAnchor);
  } else if (key->key() == Qt::Key_Backspace && plain && atPieceStart) {
    // The character before the break; the break itself when its piece holds nothing else.
    const QTextBlock piece = block.previous();
    const int breakAt = piece.position() + piece.length() - 2;
    range.setPosition(breakAt > piece.position() ? breakAt - 1 : breakAt);
    range.setPosition(breakAt > piece.position() ? breakAt : cursor.position(),
                      QTextCursor::KeepAnchor);
  } else if (key->key() == Qt::Key_Delete && plain && atBreak) {
    // The character after the piece's end; the end itself when the next piece is empty.
    const QString next = block.next().text();
    const bool character = !next.isEmpty() && next.front() != QChar(kSoftBreak);
    range.setPosition(character ? block.next().position() : cursor.position());
    range.setPosition(character ? block.next().position() + 1 : block.next().position(),
                      QTextCursor::KeepAnchor);
  } else {
    return QObject::eventFilter(watched, event);
  }
  QTextCursor edit(edit_->document());
  edit.beginEditBlock();
  RemoveWhole(range);
  edit.endEditBlock();
  KeepCursorOffBreaks();
  AlignShownPieces();
  return true;
}
