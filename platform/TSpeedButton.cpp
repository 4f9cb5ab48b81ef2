/*
 * Keeps the caption in a QToolButton, converted from and to code page 1252, and passes Click on to
 * OnClick.
 */
#include "platform/TSpeedButton.h"

#include <QToolButton>

#include "platform/CodePage1252.h"

namespace {
QToolButton* AsButton(QWidget* w) { return static_cast<QToolButton*>(w); }
}  // namespace

TSpeedButton::TSpeedButton(TForm& owner) : TControl(new QToolButton(ClientWidgetOf(owner))) {}
void TSpeedButton::SetGlyph(const std::string&) {}
std::string TSpeedButton::Caption() const { return ToCp1252(AsButton(Widget())->text()); }
void TSpeedButton::SetCaption(const std::string& caption) {
  AsButton(Widget())->setText(FromCp1252(caption));
}
void TSpeedButton::SetFont(const TFont&) {}
void TSpeedButton::Click() {
  // With no handler set, Click does nothing instead of throwing.
  if (OnClick) OnClick();
}
