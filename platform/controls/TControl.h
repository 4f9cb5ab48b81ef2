#pragma once
// Base of the controls: a Qt widget owned by its parent window, placed in client coordinates.
#include <string>

class QWidget;
class TForm;

class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;  // The parent window's widget owns and deletes the widget.

  void SetBounds(int left, int top, int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  bool Visible() const;
  void SetVisible(bool visible);
  void SetHint(const std::string& hint);  // empty: no hint
  // Puts the control above the controls created before it.
  void BringToFront();
  // Paints the control again, for a look that depends on settings that changed.
  void Invalidate();

  QWidget* Widget() const { return widget_; }

 protected:
  explicit TControl(QWidget* widget) : widget_(widget) {}

 private:
  QWidget* widget_;
};

// The widget that controls of a window are children of.
QWidget* ClientWidgetOf(TForm& owner);
