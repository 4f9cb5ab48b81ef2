// SPDX-License-Identifier: MIT
#pragma once
// A picture drawn at its own size from the top-left corner: not stretched, not centred.
#include <string>

#include "platform/controls/TControl.h"

class TImage : public TControl {
 public:
  explicit TImage(TForm& owner);
  void LoadPicture(const std::string& resourcePath);
  // Sizes the control to its picture.
  void SetAutoSize(bool autoSize);
};
