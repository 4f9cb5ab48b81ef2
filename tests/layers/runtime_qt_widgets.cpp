// SPDX-License-Identifier: MIT
// Must not compile: the run-time layer may not use Qt Widgets.
#include <QWidget>
