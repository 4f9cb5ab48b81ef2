// SPDX-License-Identifier: MIT
#pragma once
// What assistive tools are told of the notes pane: its text as the user sees it, a long line as
// one line, with every offset (the cursor, the selection, a change) counted in the line's own
// characters, never in the pieces the pane holds it in (SoftBreaks.h).
#include <QAccessible>
#include <memory>

class QPlainTextEdit;

// The pane's editor must be a DescribedNotes (Accessibility.h).
QAccessibleInterface* NewNotesAccessible(QPlainTextEdit* edit);

// The editor announces its cursor and its changes in its document's places; this gives assistive
// tools the line's offsets instead. Every other announcement passes on as it is.
void InstallNotesAnnouncements();

// An announcement of the pane's editor in the line's offsets; none when it tells nothing of the
// line (a piece's end that moved) or is not a text announcement of the pane.
std::unique_ptr<QAccessibleEvent> NotesAnnouncement(QAccessibleEvent& event);
