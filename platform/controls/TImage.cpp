// SPDX-License-Identifier: MIT
#include "platform/controls/TImage.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/controls/Accessibility.h"
#include "platform/controls/Pictures.h"

namespace {

// Draws its picture at its own size from the top-left corner; what the picture does not cover
// shows the window behind.
class ImageWidget : public QWidget, public DescribedWidget {
 public:
  explicit ImageWidget(QWidget* parent) : QWidget(parent) {}

  // Named by the window that shows it (SetAccessibleName).
  QAccessible::Role AccessibleRole() const override { return QAccessible::Graphic; }
  QString AccessibleText() const override { return {}; }

  QPixmap picture;
  bool autoSize = false;

  void FitToPicture() {
    if (autoSize && !picture.isNull()) resize(picture.deviceIndependentSize().toSize());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
  }
};

ImageWidget* AsImage(QWidget* w) {
  return static_cast<ImageWidget*>(w);
}

}  // namespace

TImage::TImage(TForm& owner) : TControl(new ImageWidget(ClientWidgetOf(owner))) {}

void TImage::LoadPicture(const std::string& resourcePath) {
  ImageWidget* w = AsImage(Widget());
  w->picture = QPixmap::fromImage(PictureOf(QString::fromStdString(resourcePath)));
  w->FitToPicture();
  w->update();
}

void TImage::SetAutoSize(bool autoSize) {
  ImageWidget* w = AsImage(Widget());
  w->autoSize = autoSize;
  w->FitToPicture();
}
