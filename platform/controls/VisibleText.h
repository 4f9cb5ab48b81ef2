// SPDX-License-Identifier: MIT
#pragma once
// Text of a message box as the user is to read it: a control character, which would otherwise
// show nothing or end the line, is drawn as a visible sign. C0 controls and DEL become their
// control pictures (U+2400..U+2421: NUL is "␀"); the C1 controls that code page 1252 leaves
// undefined become their byte number in angle brackets ("<81>").
#include <QString>

QString WithVisibleControls(const QString& text);
