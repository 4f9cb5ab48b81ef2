// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace pictures {

// The About window's picture: a generic head-and-shoulders figure against a soft backdrop,
// 32 x 32 in 256 colours.
QImage DrawPortrait();

}  // namespace pictures
