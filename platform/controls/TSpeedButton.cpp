// SPDX-License-Identifier: MIT
#include "platform/controls/TSpeedButton.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/controls/Accessibility.h"
#include "platform/controls/Application.h"
#include "platform/controls/Look.h"
#include "platform/controls/Pictures.h"
#include "platform/runtime/CodePage1252.h"

namespace {

// Every pixel of the lower-left pixel's colour lets the button's background show.
QPixmap GlyphFrom(const QString& path) {
  QImage image = PictureOf(path);
  // A picture that cannot be had gives a null pixmap, which paintEvent takes as no glyph and draws
  // the caption instead.
  if (image.isNull()) return {};
  // The loop below reads each scan line as QRgb and stores zero alpha, so the image must have
  // 32-bit pixels with an alpha channel.
  image = image.convertToFormat(QImage::Format_ARGB32);
  // Taken before the loop, which clears this very pixel. The match is exact: a shade one step off
  // stays opaque.
  const QRgb transparent = image.pixel(0, image.height() - 1);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (line[x] == transparent) line[x] = qRgba(0, 0, 0, 0);
  }
  return QPixmap::fromImage(image);
}

// Flat and transparent: no background of its own, a raised frame under the mouse, sunken while
// pressed there.
class SpeedButtonWidget : public QWidget, public DescribedWidget {
 public:
  SpeedButtonWidget(QWidget* parent, TSpeedButton& button) : QWidget(parent), button_(button) {
    // A click leaves the focus where it was, so a shortcut bound to a focused control still has
    // its control focused afterwards.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
  }

  // Drawn in place of the caption when both are set. Whoever changes either field must call
  // update() for it to show.
  QPixmap glyph;
  QString caption;

  // A push button named by its hint, or by its caption when it has none.
  QAccessible::Role AccessibleRole() const override { return QAccessible::Button; }
  QString AccessibleText() const override { return toolTip().isEmpty() ? caption : toolTip(); }
  bool CanPress() const override { return true; }
  void Press() override { button_.Click(); }
  QString PressKey() const override { return QString::fromStdString(button_.ShortCut()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Dragging off with the button held clears hovered_ but not pressed_: the frame stays, raised
    // instead of sunken, and sinks again when the mouse returns.
    const bool down = pressed_ && hovered_;
    if (hovered_ || pressed_) DrawFrame(painter, down);
    const int shift = down ? 1 : 0;
    if (!glyph.isNull()) {
      // Layout is in logical pixels: a 32-pixel glyph of ratio 2 counts as 16, so in a button 24
      // wide it starts at (24 - 16) / 2 = 4, or 5 while down.
      const QSize size = glyph.deviceIndependentSize().toSize();
      painter.drawPixmap((width() - size.width()) / 2 + shift,
                         (height() - size.height()) / 2 + shift, glyph);
    } else if (!caption.isEmpty()) {
      painter.setFont(font());
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(rect().translated(shift, shift), Qt::AlignCenter, caption);
    }
  }

  // One pixel: light on the top and left and shadow on the bottom and right while raised, the
  // other way round while sunken.
  void DrawFrame(QPainter& painter, bool sunken) {
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Mid);
    const QRect r = rect();
    painter.fillRect(r.left(), r.top(), r.width(), 1, sunken ? shadow : light);
    painter.fillRect(r.left(), r.top(), 1, r.height(), sunken ? shadow : light);
    // Drawn after the top and left edges, so the bottom and right colours take the two corners
    // they share with them.
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, sunken ? light : shadow);
    painter.fillRect(r.right(), r.top(), 1, r.height(), sunken ? light : shadow);
  }

  void enterEvent(QEnterEvent*) override {
    hovered_ = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    hovered_ = false;
    update();
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    // Sinks the button at once, even when no enter event came before the press.
    hovered_ = true;
    update();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // The pressed widget keeps receiving moves outside its bounds, so the position, not enter and
    // leave events, decides hovered_ during a drag.
    if (!pressed_) return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != hovered_) {
      hovered_ = inside;
      update();
    }
  }
  // A click is a release over the button that was pressed.
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Releasing another button leaves a left press in progress.
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    const bool inside = rect().contains(event->position().toPoint());
    hovered_ = inside;
    update();
    // Comes last, when the state is already settled, because the handler may run for long, for
    // instance while a modal window is up.
    if (inside) button_.Click();
  }

 private:
  TSpeedButton& button_;
  bool hovered_ = false;
  bool pressed_ = false;
};

SpeedButtonWidget* AsButton(QWidget* w) {
  // The cast is unchecked; it holds because the constructor hands TControl a SpeedButtonWidget.
  return static_cast<SpeedButtonWidget*>(w);
}

}  // namespace

TSpeedButton::TSpeedButton(TForm& owner)
    : TControl(new SpeedButtonWidget(ClientWidgetOf(owner), *this)) {}

void TSpeedButton::SetGlyph(const std::string& resourcePath) {
  AsButton(Widget())->glyph = GlyphFrom(QString::fromStdString(resourcePath));
  Widget()->update();
}

std::string TSpeedButton::Caption() const {
  return ToCp1252(AsButton(Widget())->caption);
}

void TSpeedButton::SetCaption(const std::string& caption) {
  AsButton(Widget())->caption = FromCp1252(caption);
  Widget()->update();
}

void TSpeedButton::SetFont(const TFont& font) {
  QWidget* w = Widget();
  w->setFont(FontOf(font));
  QPalette palette = w->palette();
  // paintEvent reads the caption's colour from this role.
  palette.setColor(QPalette::WindowText, ColorOf(font.color));
  palette.setColor(QPalette::ButtonText, ColorOf(font.color));
  w->setPalette(palette);
  w->update();
}

void TSpeedButton::Click() {
  // Mouse, accessibility and shortcut presses all end here; without a handler they do nothing.
  if (OnClick) Application.Guard(OnClick);
}
