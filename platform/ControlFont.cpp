/*
 * Applies a design font to a control's widget, carrying the colour through the palette because
 * QFont holds none.
 */
#include "platform/ControlFont.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

#include "platform/TControl.h"

void SetControlFont(TControl& control, const TFont& font) {
  QFont qfont(QString::fromStdString(font.name));
  qfont.setPixelSize(font.pixelSize);
  qfont.setBold(font.bold);
  qfont.setUnderline(font.underline);
  QWidget* widget = control.Widget();
  widget->setFont(qfont);
  QPalette palette = widget->palette();
  // The colour is 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
  const QColor color((font.color >> 16) & 0xFF, (font.color >> 8) & 0xFF, font.color & 0xFF);
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}
