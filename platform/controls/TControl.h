// SPDX-License-Identifier: MIT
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
  // The name assistive tools give the control (code page 1252), where its text does not name it.
  void SetAccessibleName(const std::string& name);
  // Whether it is the control with the keyboard focus in its window (also while another window
  // is active); moving the focus to it.
  bool Focused() const;
  void SetFocus();

  QWidget* Widget() const { return widget_; }

 protected:
  explicit TControl(QWidget* widget);

 private:
  QWidget* widget_;
};

// The widget that controls of a window are children of.
QWidget* ClientWidgetOf(TForm& owner);
