// SPDX-License-Identifier: MIT
#pragma once
// The notes pane's text counted in the line's own characters. The pane holds a long line as
// pieces (SoftBreaks.h); a soft break and its piece's end are no characters of the line, and the
// places on either side of them are one place: the next piece's start. What the pane tells
// assistive tools is counted this way.
#include <QMetaObject>
#include <QString>
#include <vector>

class QTextDocument;

class PieceJoins {
 public:
  explicit PieceJoins(const QTextDocument& document);
  ~PieceJoins();
  PieceJoins(const PieceJoins&) = delete;
  PieceJoins& operator=(const PieceJoins&) = delete;

  // To be called where the document has changed and its signal may not have come yet.
  void Invalidate() { stale_ = true; }

  // The offset in the text of a place in the document.
  int OffsetOf(int position) const;
  // The place in the document of an offset in the text; at a join, the next piece's start.
  int PositionOf(int offset) const;
  // The text's length, one character between lines.
  int Length() const;
  // The text from one offset to another, '\n' between lines.
  QString Text(int from, int to) const;

 private:
  void Refresh() const;

  const QTextDocument& document_;
  QMetaObject::Connection watch_;
  mutable bool stale_ = true;
  // The document places of the soft breaks, and the offsets of their joins, in order.
  mutable std::vector<int> breaks_;
  mutable std::vector<int> joins_;
};
