// SPDX-License-Identifier: MIT
// Compiles: the book may use Qt Core.
#include <QString>
#include <QtCore/QStringList>

#include "book/PositionFile.h"
