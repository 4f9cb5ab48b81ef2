#include "platform/controls/TControl.h"

#include <QWidget>

#include "platform/controls/TForm.h"
#include "platform/runtime/CodePage1252.h"

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
}
int TControl::Left() const {
  return widget_->x();
}
int TControl::Top() const {
  return widget_->y();
}
int TControl::Width() const {
  return widget_->width();
}
int TControl::Height() const {
  return widget_->height();
}
bool TControl::Visible() const {
  return !widget_->isHidden();
}
void TControl::SetVisible(bool visible) {
  widget_->setVisible(visible);
}
void TControl::SetHint(const std::string& hint) {
  widget_->setToolTip(FromCp1252(hint));
}
void TControl::BringToFront() {
  widget_->raise();
}

void TControl::Invalidate() {
  widget_->update();
}

QWidget* ClientWidgetOf(TForm& owner) {
  return owner.ClientWidget();
}
