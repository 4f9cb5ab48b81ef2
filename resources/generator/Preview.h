// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <vector>

#include "Glyphs.h"

namespace pictures {

// A rough stand-in of the expanded main window: the background with the controls' areas, the
// labels and the glyphs where the buttons put them, to judge whether everything sits on its panel.
QImage ComposePreview(const QImage& background, const std::vector<Glyph>& glyphs);

}  // namespace pictures
