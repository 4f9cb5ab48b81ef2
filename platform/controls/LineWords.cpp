// SPDX-License-Identifier: MIT
#include "platform/controls/LineWords.h"

#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "platform/controls/SoftBreaks.h"

namespace {

// The characters that Qt's word moves take for words of their own.
bool IsSeparator(QChar c) {
  return QStringView(u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\").contains(c);
}

// A piece's own characters, without its soft break.
QString PieceText(const QTextBlock& block) {
  QString text = block.text();
  if (EndsInSoftBreak(block)) text.chop(1);
  return text;
}

// Walks the line's characters one at a time across the joins of its pieces.
class LineWalk {
 public:
  LineWalk(const QTextDocument& document, int position)
      : block_(document.findBlock(position)),
        text_(PieceText(block_)),
        at_(position - block_.position()) {}

  // The character after or before the walk's place, and whether there is one in the line.
  bool HasNext() {
    while (at_ >= text_.size() && EndsInSoftBreak(block_)) Enter(block_.next(), 0);
    return at_ < text_.size();
  }
  bool HasPrevious() {
    while (at_ == 0 && EndsInSoftBreak(block_.previous())) {
      const QTextBlock previous = block_.previous();
      Enter(previous, static_cast<int>(PieceText(previous).size()));
    }
    return at_ > 0;
  }
  QChar Next() { return text_[at_]; }
  QChar Previous() { return text_[at_ - 1]; }
  void Forward() { ++at_; }
  void Back() { --at_; }
  // The place in the document; past a piece's last character, the next piece's start.
  int Position() {
    HasNext();
    return block_.position() + at_;
  }
  const QTextBlock& Block() const { return block_; }

 private:
  void Enter(const QTextBlock& block, int at) {
    block_ = block;
    text_ = PieceText(block);
    at_ = at;
  }

  QTextBlock block_;
  QString text_;
  qsizetype at_;
};

}  // namespace

int NextWordPlace(const QTextDocument& document, int position) {
  LineWalk walk(document, position);
  if (!walk.HasNext()) {
    const QTextBlock next = walk.Block().next();
    return next.isValid() ? next.position() : walk.Position();
  }
  if (IsSeparator(walk.Next())) {
    walk.Forward();
    while (walk.HasNext() && IsSeparator(walk.Next())) walk.Forward();
  } else {
    while (walk.HasNext() && !walk.Next().isSpace() && !IsSeparator(walk.Next())) walk.Forward();
  }
  while (walk.HasNext() && walk.Next().isSpace()) walk.Forward();
  return walk.Position();
}

int PreviousWordPlace(const QTextDocument& document, int position) {
  LineWalk walk(document, position);
  if (!walk.HasPrevious()) return std::max(walk.Block().position() - 1, 0);
  while (walk.HasPrevious() && walk.Previous().isSpace()) walk.Back();
  if (walk.HasPrevious() && IsSeparator(walk.Previous())) {
    walk.Back();
    while (walk.HasPrevious() && IsSeparator(walk.Previous())) walk.Back();
  } else {
    while (walk.HasPrevious() && !walk.Previous().isSpace() && !IsSeparator(walk.Previous()))
      walk.Back();
  }
  return walk.Position();
}
