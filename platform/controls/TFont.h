// SPDX-License-Identifier: MIT
#pragma once
// A font as the window design gives it: a face, a pixel height and a style.
#include <string>

struct TFont {
  std::string name = "MS Sans Serif";
  int pixelSize = 11;
  bool bold = false;
  bool underline = false;
  unsigned color = 0x000000;  // RGB, 0xRRGGBB
};
