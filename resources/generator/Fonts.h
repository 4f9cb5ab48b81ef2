// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace pictures {

// Tahoma from fonts-wine when it is installed (the window's own labels use it), else DejaVu Sans.
QFont BoldFont(int pixelSize);
QFont RegularFont(int pixelSize);

// A plainly heavy face for the title baked into the background: the free Tahoma's bold is barely
// heavier than its regular at small sizes.
QFont HeavyFont(int pixelSize);

}  // namespace pictures
