// SPDX-License-Identifier: MIT
#include "platform/controls/WindowFrame.h"

#include <QEvent>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <utility>

namespace {

// Waits on the window for its frame, runs its work once, then goes: with the window, if that
// goes first.
class FrameWait : public QObject {
 public:
  // The window is the parent and so owns this object, which is why WhenFramed can drop the
  // pointer.
  FrameWait(QWidget& window, std::function<void(QWidget&)> then)
      : QObject(&window), then_(std::move(then)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto& window = static_cast<QWidget&>(*watched);
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
        // A move or resize can come before the frame does; the filter then stays for the next one.
        if (!Framed(window)) break;
        // The filter goes before the work runs, so a move or resize made by then_ cannot start it
        // again. deleteLater leaves this object, and then_ with it, alive during the call.
        Done(window);
        then_(window);
        break;
      case QEvent::Hide:
        Done(window);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void Done(QWidget& window) {
    window.removeEventFilter(this);
    deleteLater();
  }

  std::function<void(QWidget&)> then_;
};

}  // namespace

bool Framed(const QWidget& window) {
  return window.frameGeometry() != window.geometry();
}

QMargins FrameMarginsOf(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  const QRect client = window.geometry();
  // A frame from x = 100 around a client area from x = 104 gives a left margin of 4.
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

void WhenFramed(QWidget& window, std::function<void(QWidget&)> then) {
  if (Framed(window)) {
    then(window);
    return;
  }
  new FrameWait(window, std::move(then));
}
