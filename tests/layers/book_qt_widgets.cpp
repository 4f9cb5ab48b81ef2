// SPDX-License-Identifier: MIT
// Must not compile: the book may not use Qt Widgets.
#include <QtWidgets/QWidget>
