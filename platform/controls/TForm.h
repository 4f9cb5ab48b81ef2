// SPDX-License-Identifier: MIT
#pragma once
// A top-level window: fixed single border (minimise and close, no maximise, no resizing) or a
// dialog frame, a client area of a set size, a caption and an icon. Top and Left are the outer
// frame's position; the outer Height is the client height plus 34, whatever frame the window
// manager draws.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

enum class TBorderStyle { Single, Dialog };

class TForm {
 public:
  TForm();
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  QWidget* Widget() const;        // the window
  QWidget* ClientWidget() const;  // parent of the controls

  std::string Caption() const;  // code page 1252
  void SetCaption(const std::string& caption);

  int Top() const;
  void SetTop(int top);
  int Left() const;
  void SetLeft(int left);
  int Height() const;
  void SetHeight(int height);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);

  void SetBorderStyle(TBorderStyle style);
  void SetIconResource(const std::string& resourcePath);
  // An icon of several sizes, one picture each: the desktop takes the one that fits where it
  // shows the icon (title bar, task bar, window switcher).
  void SetIconResources(const std::vector<std::string>& resourcePaths);
  void SetColor(unsigned rgb);  // client background, 0xRRGGBB
  // The first showing centres the window on the screen; later showings keep where it was.
  void SetCenteredAtFirstShow();

  bool Visible() const;
  // Brings the window to the front of the desktop: un-minimised, raised and active.
  void BringToFront();
  void Show();
  void Hide();
  void Close();
  // Shows the window modal to the whole application and returns its modal result when closed.
  int ShowModal();
  static constexpr int mrNone = 0;
  static constexpr int mrCancel = 2;
  // Ends a modal showing with this result (mrCancel when closed by its close button or Close).
  void SetModalResult(int result);

  // Bound by the window class; run by the application with errors going to the error report.
  std::function<void()> OnCreate;
  std::function<void()> OnDestroy;
  // Asked when the window is closed outside a modal showing: false keeps it open. Runs in Qt's
  // close event, so it must not throw.
  std::function<bool()> OnCloseQuery;
  void DoCreate();
  void DoDestroy();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
