// SPDX-License-Identifier: MIT
#include "platform/controls/TForm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "platform/controls/Accessibility.h"
#include "platform/controls/Application.h"
#include "platform/controls/FocusReturn.h"
#include "platform/controls/InView.h"
#include "platform/controls/Look.h"
#include "platform/controls/Pictures.h"
#include "platform/controls/ReachablePlace.h"
#include "platform/controls/ScreenCentre.h"
#include "platform/runtime/CodePage1252.h"

namespace {

// The design's frame height: outer height minus client height, whatever the window manager draws.
constexpr int kFrameHeight = 34;
// Of which the title bar, as assumed until the window manager has drawn its frame: all but the
// frame's lower edge.
constexpr int kTitleBarHeight = 30;
// The widest side border a window manager is taken to draw.
constexpr int kSideBorder = 4;

Qt::WindowFlags FlagsOf(TBorderStyle style) {
  if (style == TBorderStyle::Dialog)
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint;
  return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
         Qt::MSWindowsFixedSizeDialogHint;
}

class FormWindow : public QWidget, public DescribedWindow {
 public:
  explicit FormWindow(TForm& form) : form_(form) { InstallAccessibility(); }

  QPointer<QEventLoop> modalLoop;
  int modalResult = TForm::mrNone;

 protected:
  // Tab and Shift+Tab pass over a control out of view, as they pass over a hidden one: the focus
  // never goes where the user cannot see it, and only a command changes the window's height.
  bool focusNextPrevChild(bool next) override {
    QWidget* const start = focusWidget() ? focusWidget() : this;
    for (QWidget* w = start;;) {
      w = next ? w->nextInFocusChain() : w->previousInFocusChain();
      if (w == start) return false;
      if (TakesTabFocus(*w)) {
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    }
  }

  void closeEvent(QCloseEvent* event) override {
    // A modal showing always ends; otherwise the window may ask to stay open. Once closed it ends
    // a modal showing or, for the main window, the program.
    if (!modalLoop && form_.OnCloseQuery && !form_.OnCloseQuery()) {
      event->ignore();
      return;
    }
    event->accept();
    if (modalLoop) {
      if (modalResult == TForm::mrNone) modalResult = TForm::mrCancel;
      modalLoop->quit();
    }
    if (Application.MainForm() == &form_) Application.Terminate();
  }

 private:
  bool TakesTabFocus(const QWidget& w) const {
    return w.window() == this && &w != this && (w.focusPolicy() & Qt::TabFocus) &&
           !w.focusProxy() && w.isVisibleTo(this) && w.isEnabled() && !OutOfView(w);
  }

  TForm& form_;
};

}  // namespace

struct TForm::Impl {
  explicit Impl(TForm& form) : window(form) {}
  FormWindow window;
  bool centreAtFirstShow = false;
  bool shownBefore = false;

  void BeforeShow() {
    if (!centreAtFirstShow && !shownBefore)
      KeepReachable(window, {kFrameHeight, kTitleBarHeight, kSideBorder});
    if (centreAtFirstShow && !shownBefore) CentreOnScreen(window);
    shownBefore = true;
  }
};

TForm::TForm() : impl_(std::make_unique<Impl>(*this)) {
  QWidget& w = impl_->window;
  w.setWindowFlags(FlagsOf(TBorderStyle::Single));
  w.setAttribute(Qt::WA_QuitOnClose, false);
  w.setFont(FontOf(TFont{}));
  w.setFixedSize(w.size());
}

TForm::~TForm() = default;

QWidget* TForm::Widget() const {
  return &impl_->window;
}
QWidget* TForm::ClientWidget() const {
  return &impl_->window;
}

std::string TForm::Caption() const {
  return ToCp1252(impl_->window.windowTitle());
}
void TForm::SetCaption(const std::string& caption) {
  impl_->window.setWindowTitle(FromCp1252(caption));
}

// x() and y() of a window are its frame's position, as the window manager reports it; move()
// places the frame, also before the first showing.
int TForm::Top() const {
  return impl_->window.y();
}
void TForm::SetTop(int top) {
  impl_->window.move(impl_->window.x(), top);
}
int TForm::Left() const {
  return impl_->window.x();
}
void TForm::SetLeft(int left) {
  impl_->window.move(left, impl_->window.y());
}

int TForm::Height() const {
  return impl_->window.height() + kFrameHeight;
}
void TForm::SetHeight(int height) {
  // Resizing keeps the frame's top-left corner where it is.
  impl_->window.setFixedSize(impl_->window.width(), std::max(0, height - kFrameHeight));
}
int TForm::ClientWidth() const {
  return impl_->window.width();
}
int TForm::ClientHeight() const {
  return impl_->window.height();
}
void TForm::SetClientSize(int width, int height) {
  impl_->window.setFixedSize(width, height);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  QWidget& w = impl_->window;
  const bool visible = w.isVisible();
  w.setWindowFlags(FlagsOf(style));  // hides the window
  if (visible) w.show();
}

void TForm::SetIconResource(const std::string& resourcePath) {
  SetIconResources({resourcePath});
}
void TForm::SetIconResources(const std::vector<std::string>& resourcePaths) {
  QIcon icon;
  for (const std::string& path : resourcePaths)
    icon.addPixmap(QPixmap::fromImage(PictureOf(QString::fromStdString(path))));
  impl_->window.setWindowIcon(icon);
}

void TForm::SetColor(unsigned rgb) {
  QPalette palette = impl_->window.palette();
  palette.setColor(QPalette::Window, ColorOf(rgb));
  impl_->window.setPalette(palette);
  impl_->window.setAutoFillBackground(true);
}

void TForm::SetCenteredAtFirstShow() {
  impl_->centreAtFirstShow = true;
}

bool TForm::Visible() const {
  return impl_->window.isVisible();
}
void TForm::BringToFront() {
  QWidget& w = impl_->window;
  if (!w.isVisible()) return;
  if (w.isMinimized())
    w.setWindowState((w.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  w.raise();
  w.activateWindow();
}

void TForm::Show() {
  impl_->BeforeShow();
  impl_->window.show();
}
void TForm::Hide() {
  impl_->window.hide();
}
void TForm::Close() {
  impl_->window.close();
}

void TForm::SetModalResult(int result) {
  FormWindow& w = impl_->window;
  w.modalResult = result;
  if (w.modalLoop && result != mrNone) {
    w.hide();
    w.modalLoop->quit();
  }
}

int TForm::ShowModal() {
  FormWindow& w = impl_->window;
  if (w.modalLoop) return mrCancel;  // already showing modally
  w.modalResult = mrNone;
  w.setWindowModality(Qt::ApplicationModal);
  {
    const FocusReturn focusBack;
    Show();
    w.raise();
    w.activateWindow();
    // A window none of whose controls takes the keyboard focus (the About window) holds it
    // itself, so the focus is somewhere while it is up and assistive tools find it there.
    if (!w.focusWidget()) w.setFocus(Qt::ActiveWindowFocusReason);
    {
      QEventLoop loop;
      w.modalLoop = &loop;
      loop.exec(QEventLoop::DialogExec);
      w.modalLoop = nullptr;
    }
    w.hide();
    w.setWindowModality(Qt::NonModal);
  }
  const int result = w.modalResult == mrNone ? mrCancel : w.modalResult;
  w.modalResult = mrNone;
  return result;
}

void TForm::DoCreate() {
  Application.Guard([this] {
    if (OnCreate) OnCreate();
  });
}
void TForm::DoDestroy() {
  Application.Guard([this] {
    if (OnDestroy) OnDestroy();
  });
}
