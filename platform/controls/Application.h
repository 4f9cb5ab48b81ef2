// SPDX-License-Identifier: MIT
#pragma once
// The application object: title, the windows it creates and destroys, the message loop, the
// default error report and the application-modal message box.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/TForm.h"

class TApplication {
 public:
  std::string Title;  // code page 1252

  // Creates a window, sets the reference before its creation handler runs, then runs it.
  template <class F>
  void CreateForm(F*& reference) {
    auto form = std::make_unique<F>();
    reference = form.get();
    forms_.push_back(std::move(form));
    reference->DoCreate();
  }
  // The message loop, until the main window (the first created) is closed.
  void Run();
  void Terminate();
  // Destroys the windows in reverse order of creation, each hidden first, then its destruction
  // handler run.
  void DestroyForms();

  // The default error report: message with a full stop added after a character above '.', the
  // title as caption, the stop icon, one OK button, modal to all windows; for an
  // EErrorWithNotice, its notice in one more box right after.
  void ShowException(const std::exception& error);
  // Runs fn, reporting whatever it throws. Used wherever Qt calls into the program.
  void Guard(const std::function<void()>& fn);

  // Application-modal message box; style holds the button set (0 OK, 1 OK/Cancel, ...) and icon
  // (16 stop, 64 information). Returns the button pressed (1 OK, 2 Cancel), 0 if none was shown.
  int MessageBox(const std::string& text, const std::string& caption, unsigned style);

  // Brings the program to the front of the desktop, as a second start asks: the main window,
  // and over it the box or dialog that is up.
  void BringToFront();

  // The first window created; closing it ends the message loop. Null before any exists.
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
  // The window a box or dialog belongs to: the main window while it is on screen; before it is
  // shown and after it has gone, none, and the box stands alone.
  QWidget* BoxParent() const;
  // True while Run's message loop runs.
  bool Running() const { return running_; }
  // Closes the main window normally, so the exit sequence runs: at once while the loop runs
  // (closing any modal box first), else as soon as Run starts the loop. A box up before the loop
  // runs (at start-up, or a second start's) ends at once all the same. The program is ending:
  // until its windows are destroyed no box is shown (their texts go to standard error), so
  // nothing holds up a log-out or a service stop.
  void RequestClose();
  // A close was requested and the windows are not destroyed yet: a start that is asked to end
  // goes to its exit sequence without showing the window.
  bool Ending() const { return ending_; }

  // The connection to the display is gone: boxes are not shown from now on (their texts go to
  // standard error), and each window's destruction handler runs, last created first, as
  // DestroyForms runs them, but without hiding or freeing a window, which would talk to the
  // display. The windows then count as destroyed.
  void DisplayLost();

 private:
  void HonourCloseRequest();

  std::vector<std::unique_ptr<TForm>> forms_;
  bool running_ = false;
  bool terminated_ = false;
  bool closeRequested_ = false;
  bool displayLost_ = false;
  bool ending_ = false;
};

// The text the default error report shows for a message: a full stop added when the last
// character's code is above that of '.'.
std::string ErrorReportText(const std::string& message);

extern TApplication Application;

// Test seam: answers message boxes instead of a person. Gets text, caption, style; returns the
// button. Empty function: real boxes again.
using MessageBoxAnswerer =
    std::function<int(const std::string& text, const std::string& caption, unsigned style)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
