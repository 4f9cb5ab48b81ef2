// SPDX-License-Identifier: MIT
#include "platform/controls/ControlFont.h"

#include <QPalette>
#include <QWidget>

#include "platform/controls/Look.h"
#include "platform/controls/TControl.h"

void SetControlFont(TControl& control, const TFont& font) {
  QWidget* widget = control.Widget();
  widget->setFont(FontOf(font));
  QPalette palette = widget->palette();
  // Both roles get the colour because Qt widgets differ in which one they draw with: labels use
  // WindowText, edit fields use Text.
  palette.setColor(QPalette::Text, ColorOf(font.color));
  palette.setColor(QPalette::WindowText, ColorOf(font.color));
  widget->setPalette(palette);
}
