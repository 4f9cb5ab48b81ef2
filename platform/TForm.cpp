/*
 * Wraps one top-level Qt window, held by value in Impl, and forwards the form's caption, position,
 * size and visibility to it. The window itself holds that state, so each getter reads its present
 * value. Captions are code page 1252 outside and QString inside, converted on every call.
 */
#include "platform/TForm.h"

#include <QWidget>

#include "platform/CodePage1252.h"

struct TForm::Impl {
  QWidget window;
};

TForm::TForm() : impl_(std::make_unique<Impl>()) {}
TForm::~TForm() = default;

QWidget* TForm::Widget() const { return &impl_->window; }
QWidget* TForm::ClientWidget() const { return &impl_->window; }

std::string TForm::Caption() const { return ToCp1252(impl_->window.windowTitle()); }
void TForm::SetCaption(const std::string& caption) {
  impl_->window.setWindowTitle(FromCp1252(caption));
}

int TForm::Top() const { return impl_->window.y(); }
void TForm::SetTop(int top) { impl_->window.move(impl_->window.x(), top); }
int TForm::Left() const { return impl_->window.x(); }
void TForm::SetLeft(int left) { impl_->window.move(left, impl_->window.y()); }
// Form height counts 34 pixels on top of the widget's own: a widget 300 high reports 334, and
// SetHeight(334) resizes it to 300 again. Both methods must use the same figure.
int TForm::Height() const { return impl_->window.height() + 34; }
void TForm::SetHeight(int height) {
  impl_->window.resize(impl_->window.width(), height - 34);
}
int TForm::ClientWidth() const { return impl_->window.width(); }
int TForm::ClientHeight() const { return impl_->window.height(); }
void TForm::SetClientSize(int width, int height) { impl_->window.resize(width, height); }

void TForm::SetBorderStyle(TBorderStyle) {}
void TForm::SetIconResource(const std::string&) {}

bool TForm::Visible() const { return impl_->window.isVisible(); }
void TForm::Show() { impl_->window.show(); }
void TForm::Hide() { impl_->window.hide(); }
void TForm::Close() { impl_->window.close(); }
int TForm::ShowModal() { return mrCancel; }

void TForm::DoCreate() {
  // Calling an empty std::function throws, so an unset handler is skipped.
  if (OnCreate) OnCreate();
}
void TForm::DoDestroy() {
  if (OnDestroy) OnDestroy();
}
