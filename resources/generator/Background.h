// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace pictures {

// The main window's background: the blue field, the title band at the left and the light panels
// that the calendar lists, the memo and the warning line stand on.
QImage DrawBackground();

}  // namespace pictures
