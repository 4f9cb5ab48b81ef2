// SPDX-License-Identifier: MIT
#pragma once
// Whether a modal window (a message box, the input dialog, the About window) keeps the user from
// the window a widget stands in, as it keeps the mouse from it.
class QWidget;

bool BlockedByModalWindow(const QWidget& widget);
