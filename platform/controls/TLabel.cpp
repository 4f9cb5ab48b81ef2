// SPDX-License-Identifier: MIT
#include "platform/controls/TLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "platform/controls/Accessibility.h"
#include "platform/controls/Application.h"
#include "platform/controls/Look.h"
#include "platform/runtime/CodePage1252.h"

namespace {

class LabelWidget : public QWidget, public DescribedWidget {
 public:
  LabelWidget(QWidget* parent, TLabel& label) : QWidget(parent), label_(label) {}

  // Static text; one that acts on a click is a link, pressed as it is clicked.
  QAccessible::Role AccessibleRole() const override {
    return label_.OnClick ? QAccessible::Link : QAccessible::StaticText;
  }
  QString AccessibleText() const override { return text; }
  bool CanPress() const override { return bool(label_.OnClick); }
  void Press() override { Application.Guard(label_.OnClick); }

  QString text;
  bool autoSize = true;
  std::optional<QColor> color;  // unset: the colour of the window it stands on
  TFont designFont;             // the window's font until it is given one of its own

  // Measured as drawn at one device pixel per pixel, so that on a dense screen the label keeps
  // its size and the window scales evenly, whatever face stands in there; but never smaller than
  // the text as drawn there, which is never cut.
  void FitToText() {
    if (!autoSize) return;
    const QFont measure = OnePixelFontOf(designFont);
    const QSize design(QFontMetrics(measure).horizontalAdvance(text),
                       DesignMetricsOf(measure).Height());
    const QSize drawn(fontMetrics().horizontalAdvance(text), DesignMetricsOf(font()).Height());
    resize(design.expandedTo(drawn));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Chosen at each paint, so without a set colour the label follows its parent's palette.
    const QColor background =
        color ? *color
              : (parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                : palette().color(QPalette::Window));
    painter.fillRect(rect(), background);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    // The text's baseline stands where the design's ascent puts it.
    const int drop = std::max(0, DesignMetricsOf(font()).ascent - fontMetrics().ascent());
    // With a design ascent of 11 and a font ascent of 9 the text moves down 2 pixels; a taller
    // font gives 0, never a shift upwards.
    painter.drawText(rect().adjusted(0, drop, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
  }

  // Without a click handler the label lets the mouse pass to the window, as if it were not there.
  void mousePressEvent(QMouseEvent* event) override {
    // A left press that is not ignored stays accepted, which makes Qt send the matching release
    // here too.
    if (!label_.OnClick || event->button() != Qt::LeftButton) event->ignore();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!label_.OnClick || event->button() != Qt::LeftButton) {
      event->ignore();
      return;
    }
    // Letting go outside the label cancels the click.
    if (rect().contains(event->position().toPoint())) Application.Guard(label_.OnClick);
  }

 private:
  TLabel& label_;
};

LabelWidget* AsLabel(QWidget* w) {
  // Valid only because the constructor creates the widget as a LabelWidget.
  return static_cast<LabelWidget*>(w);
}

}  // namespace

TLabel::TLabel(TForm& owner) : TControl(new LabelWidget(ClientWidgetOf(owner), *this)) {
  AsLabel(Widget())->FitToText();
}

std::string TLabel::Caption() const {
  return ToCp1252(AsLabel(Widget())->text);
}

void TLabel::SetCaption(const std::string& caption) {
  LabelWidget* w = AsLabel(Widget());
  w->text = FromCp1252(caption);
  w->FitToText();
  w->update();
}

void TLabel::SetAutoSize(bool autoSize) {
  LabelWidget* w = AsLabel(Widget());
  w->autoSize = autoSize;
  // Turning it off keeps the present size; turning it on refits at once.
  w->FitToText();
}

void TLabel::SetFont(const TFont& font) {
  LabelWidget* w = AsLabel(Widget());
  w->designFont = font;
  w->setFont(FontOf(font));
  QPalette palette = w->palette();
  palette.setColor(QPalette::WindowText, ColorOf(font.color));
  w->setPalette(palette);
  w->FitToText();
  w->update();
}

void TLabel::SetColor(unsigned rgb) {
  AsLabel(Widget())->color = ColorOf(rgb);
  Widget()->update();
}

void TLabel::SetPointingHandCursor() {
  Widget()->setCursor(Qt::PointingHandCursor);
}
