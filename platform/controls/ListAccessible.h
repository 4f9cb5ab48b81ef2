// SPDX-License-Identifier: MIT
#pragma once
// What assistive tools are told about a list box: a list of its lines, each a list item named by
// its text. Out of the window's view (the past appointments in the collapsed main window) the list
// and its lines are not showing; one object claims the keyboard focus: the line the keyboard is
// on while the list has the focus, the list itself only when no line is.
#include <QAccessible>

class QAbstractItemView;

QAccessibleInterface* NewListAccessible(QAbstractItemView* view);
