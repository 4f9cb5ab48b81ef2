// SPDX-License-Identifier: MIT
#include "platform/controls/TControl.h"

#include <QWidget>

#include "platform/controls/Accessibility.h"
#include "platform/controls/TForm.h"
#include "platform/runtime/CodePage1252.h"

// Wraps one Qt widget and forwards placement, visibility, hint and focus calls to it. The pointer
// is used unchecked, so it must be a live widget. Text arrives in code page 1252 and is converted
// for Qt.
TControl::TControl(QWidget* widget) : widget_(widget) {
  InstallAccessibility();
}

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
  // Reads the control's own state: one left shown inside a hidden window still counts as visible,
  // where isVisible() would say false.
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

void TControl::SetAccessibleName(const std::string& name) {
  widget_->setAccessibleName(FromCp1252(name));
}

bool TControl::Focused() const {
  // hasFocus() would be false while another window is active.
  return widget_->window()->focusWidget() == widget_;
}
void TControl::SetFocus() {
  widget_->setFocus(Qt::OtherFocusReason);
}

QWidget* ClientWidgetOf(TForm& owner) {
  return owner.ClientWidget();
}
