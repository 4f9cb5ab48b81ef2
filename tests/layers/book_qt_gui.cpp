// SPDX-License-Identifier: MIT
// Must not compile: the book may not use Qt Gui.
#include <QFont>
