/*
 * Keeps the caption in a QLabel alone, converted from code page 1252 on writing and back on
 * reading.
 */
#include "platform/TLabel.h"

#include <QLabel>

#include "platform/CodePage1252.h"

namespace {
// The cast is unchecked; it relies on the constructor giving TControl a QLabel.
QLabel* AsLabel(QWidget* w) { return static_cast<QLabel*>(w); }
}  // namespace

TLabel::TLabel(TForm& owner) : TControl(new QLabel(ClientWidgetOf(owner))) {}
std::string TLabel::Caption() const { return ToCp1252(AsLabel(Widget())->text()); }
void TLabel::SetCaption(const std::string& caption) {
  AsLabel(Widget())->setText(FromCp1252(caption));
}
void TLabel::SetAutoSize(bool) {}
void TLabel::SetFont(const TFont&) {}
void TLabel::SetColor(unsigned) {}
void TLabel::SetPointingHandCursor() {}
