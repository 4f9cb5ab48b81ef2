// SPDX-License-Identifier: MIT
#pragma once
// A flat, transparent push button over the window's background: a thin raised frame only under the
// mouse, sunken while pressed; a centred glyph whose lower-left pixel's colour is transparent or a
// caption; never takes the keyboard focus.
#include <functional>
#include <string>

#include "platform/controls/TControl.h"
#include "platform/controls/TFont.h"

class TSpeedButton : public TControl {
 public:
  explicit TSpeedButton(TForm& owner);

  void SetGlyph(const std::string& resourcePath);
  std::string Caption() const;
  void SetCaption(const std::string& caption);  // code page 1252
  void SetFont(const TFont& font);
  // Presses the button as a click would.
  void Click();

  // A key that presses the button wherever the keyboard focus is in its window, or only while
  // the given control has the focus; never while a modal window is up. Key in the portable form:
  // "Ctrl+N", "Del", "Ctrl+PgUp", "F1".
  void SetShortCut(const std::string& key, const TControl* onlyWhileFocused = nullptr);
  const std::string& ShortCut() const { return shortCut_; }

  std::function<void()> OnClick;

 private:
  std::string shortCut_;
};
