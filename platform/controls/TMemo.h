// SPDX-License-Identifier: MIT
#pragma once
// The multi-line notes pane: no border, vertical scroll bar always, wrapping, Enter starts a new
// line. Its text has CR LF between lines and is otherwise exactly what was typed.
#include <string>

#include "platform/controls/TControl.h"

class TMemo : public TControl {
 public:
  explicit TMemo(TForm& owner);

  // The whole text, code page 1252, lines separated by CR LF.
  std::string Text() const;
  void SetText(const std::string& text);
  void Clear();
  // Appends the line followed by CR LF.
  void AppendLine(const std::string& line);
};
