// SPDX-License-Identifier: MIT
#pragma once
// A text that paints its own background; sized to its text unless AutoSize is off. Does not
// react to the mouse unless OnClick is set.
#include <functional>
#include <string>

#include "platform/controls/TControl.h"
#include "platform/controls/TFont.h"

class TLabel : public TControl {
 public:
  explicit TLabel(TForm& owner);

  std::string Caption() const;  // code page 1252
  void SetCaption(const std::string& caption);
  void SetAutoSize(bool autoSize);
  void SetFont(const TFont& font);
  void SetColor(unsigned rgb);  // background, 0xRRGGBB
  void SetPointingHandCursor();

  std::function<void()> OnClick;
};
