// SPDX-License-Identifier: MIT
#pragma once
// What assistive tools (screen readers, through Qt's accessibility) are told about the widgets
// this program draws itself; Qt's own widgets (lists, the notes pane, dialogs) describe
// themselves. A window shows assistive tools no control that the program hid.
#include <QAccessible>
#include <QString>
#include <functional>

// Mixed into a widget of our own: its role, its name, and, for one that acts on a click, the
// press that runs what the click runs.
class DescribedWidget {
 public:
  virtual QAccessible::Role AccessibleRole() const = 0;
  // The name, unless the control was given one of its own (TControl::SetAccessibleName).
  virtual QString AccessibleText() const = 0;
  virtual bool CanPress() const { return false; }
  virtual void Press() {}
  // The key that presses it, in the portable form ("Ctrl+N"); empty when there is none.
  virtual QString PressKey() const { return {}; }

  virtual ~DescribedWidget() = default;
};

// Marks a list box's view: a list of its lines (ListAccessible.h).
class DescribedList {
 public:
  virtual ~DescribedList() = default;
};

// Marks the notes pane's editor, which holds a long line in pieces (SoftBreaks.h) and tells
// assistive tools the line's own characters (NotesAccessible.h).
class DescribedNotes {
 public:
  // Puts the text in place of the cursor's selection, as a paste would, and leaves the cursor
  // after it.
  virtual void ReplaceSelection(class QTextCursor& cursor, const QString& text) = 0;

  virtual ~DescribedNotes() = default;
};

// Marks the top-level widget of a TForm: a frame, or a dialog for a dialog frame.
class DescribedWindow {
 public:
  virtual ~DescribedWindow() = default;
};

// Makes Qt ask us for the interfaces of these widgets; every control and window calls it, and
// only the first call does anything.
void InstallAccessibility();

// Tells assistive tools of a change that Qt does not see by itself.
void Announce(QAccessibleEvent& event);
// Test seam: sees every announcement (Qt passes events on only while a tool listens). Empty
// function: none.
using AnnouncementListener = std::function<void(QAccessibleEvent& event)>;
void SetAnnouncementListener(AnnouncementListener listener);
