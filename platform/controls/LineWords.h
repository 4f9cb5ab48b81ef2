// SPDX-License-Identifier: MIT
#pragma once
// The word moves of the notes pane (Ctrl+Left, Ctrl+Right and the word deletions) over a long line
// held in pieces (SoftBreaks.h): they stop where Qt's would in the line as one paragraph, never at
// a piece's end. Places are the document's, a join's being the next piece's start.

class QTextDocument;

// Past the word at the place and the blanks after it; at a line's end, the next line's start.
int NextWordPlace(const QTextDocument& document, int position);
// Back over the blanks before the place and the word before them; at a line's start, the
// previous line's end.
int PreviousWordPlace(const QTextDocument& document, int position);
