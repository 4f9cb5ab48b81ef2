// SPDX-License-Identifier: MIT
#include "platform/controls/PieceJoins.h"

#include <QObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "platform/controls/SoftBreaks.h"

// Translates between document positions and offsets in the text without its soft breaks. A change
// signal just marks the tables stale, and the next query rebuilds them. Lookups are then binary
// searches that take off or add two characters for each break passed.
PieceJoins::PieceJoins(const QTextDocument& document)
    : document_(document),
      watch_(QObject::connect(&document, &QTextDocument::contentsChange,
                              [this](int, int, int) { stale_ = true; })) {}

PieceJoins::~PieceJoins() {
  QObject::disconnect(watch_);
}

// One pass over the blocks, looking only at each one's last character.
void PieceJoins::Refresh() const {
  if (!stale_) return;
  breaks_.clear();
  joins_.clear();
  for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
    // The last block has no next piece to join, and a block shorter than 2 holds no character.
    if (!block.next().isValid() || block.length() < 2) continue;
    const int end = block.position() + block.length() - 2;
    if (document_.characterAt(end) != QChar(kSoftBreak)) continue;
    // A piece holding only its break repeats the previous join's offset.
    joins_.push_back(end - 2 * static_cast<int>(breaks_.size()));
    breaks_.push_back(end);
  }
  stale_ = false;
}

int PieceJoins::OffsetOf(int position) const {
  Refresh();
  // With "abc", a break at 3 and the next piece at 5, positions 3, 4 and 5 all give 3.
  const auto before = std::lower_bound(breaks_.begin(), breaks_.end(), position);
  const int k = static_cast<int>(before - breaks_.begin());
  // Between a break and its piece's end: the join itself.
  if (k > 0 && position == breaks_[k - 1] + 1) return joins_[k - 1];
  return position - 2 * k;
}

int PieceJoins::PositionOf(int offset) const {
  Refresh();
  const int at = std::clamp(offset, 0, Length());
  // Joins equal to the offset count as passed, so 3 in that example gives 5.
  const auto past = std::upper_bound(joins_.begin(), joins_.end(), at);
  return at + 2 * static_cast<int>(past - joins_.begin());
}

int PieceJoins::Length() const {
  Refresh();
  return document_.characterCount() - 1 - 2 * static_cast<int>(breaks_.size());
}

QString PieceJoins::Text(int from, int to) const {
  if (from >= to) return {};
  QTextCursor cursor(const_cast<QTextDocument*>(&document_));
  cursor.setPosition(PositionOf(from));
  cursor.setPosition(PositionOf(to), QTextCursor::KeepAnchor);
  return WithoutSoftBreaks(cursor.selectedText(), u"\n");
}
