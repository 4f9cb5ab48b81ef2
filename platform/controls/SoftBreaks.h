// SPDX-License-Identifier: MIT
#pragma once
// Long lines in the notes pane. The editor lays out a run of characters with no blank in a time
// that grows with the square of its length, and a paragraph always as a whole: one line of 20 MiB
// would never show. So a line longer than kPieceLength is held in the editor as pieces, each but
// the last ending in a soft break: a zero-width space before the piece's end. Code page 1252 has
// no zero-width space, so no typed or pasted text holds one, and the text the pane gives back has
// neither the soft breaks nor the piece ends: it is byte for byte what was given or typed.
#include <QObject>
#include <QString>
#include <QStringView>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

inline constexpr char16_t kSoftBreak = u'\u200B';
inline constexpr int kPieceLength = 1024;

// Text with '\n' between lines (a '\r' before one belongs to its line): each overlong line cut
// into pieces, after a blank near the cut where there is one.
QString WithSoftBreaks(QStringView text);
// An editor's raw text (paragraph separators between blocks): the pieces joined again and the
// other paragraph and line separators given as newline.
QString WithoutSoftBreaks(QStringView raw, QStringView newline);

// Gives every soft break of the text just inserted at `from` a format of its own: the break has
// no glyph in the pane's face, and the face that stands in for it would make its piece's lines
// taller than the face's own.
void MarkSoftBreaks(QTextDocument* document, int from, QStringView inserted);
// The soft break's format, which typed text must not take over from it.
bool IsSoftBreakFormat(const class QTextCharFormat& format);

// Keeps the pieces of an editor whole while the user edits, and the line one line to the cursor:
// the cursor never stands before or after a soft break (typing after one would turn it into a
// line break, and either place is the next piece's start again, one more arrow press), and
// Backspace, Delete and the word and line deletions at a piece's start act on the text, not on
// the break.
class SoftBreakKeeper : public QObject {
 public:
  explicit SoftBreakKeeper(QPlainTextEdit* edit);

  // Moves the piece ends in view to where the line wraps, so a long line reads as one paragraph:
  // a piece's last line is never shorter than the paragraph's line would be there. Run after an
  // edit of a long line made as an edit block, which the moves join (one undo takes back both),
  // and before the pane paints; the ends out of view stay where they are until they come into
  // view.
  void AlignShownPieces();
  // Whether the cursor stands on a long line, whose edits move piece ends.
  bool OnALongLine() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeepCursorOffBreaks();
  bool MoveByWord(const class QKeyEvent& key);
  bool AlignEnd(const class QTextBlock& piece);

  QPlainTextEdit* edit_;
  // Compared with, never called: while the editor is being destroyed its area still sends events.
  const QObject* viewport_;
  int lastPosition_ = 0;
  bool moving_ = false;
  // Whether the pointer, not a key, moved the cursor last.
  bool pointing_ = false;
};

// Whether the block is a piece of a longer line: its text ends in a soft break and another block
// follows.
bool EndsInSoftBreak(const QTextBlock& block);
