// SPDX-License-Identifier: MIT
#pragma once
// The desktop platform for the life of the program: the Qt application on the xcb platform unless
// the user chose one, the program's look, the locale settings (read again when the desktop says
// they changed).
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;

class TPlatformSession {
 public:
  // applicationMade runs as soon as the Qt application exists (its locale is set), before the
  // program's look and the locale settings are read.
  explicit TPlatformSession(int& argc, char** argv,
                            const std::function<void()>& applicationMade = {});
  ~TPlatformSession();
  TPlatformSession(const TPlatformSession&) = delete;
  TPlatformSession& operator=(const TPlatformSession&) = delete;

 private:
  void HandBackWhatQtLeft(int& argc, char** argv) const;

  std::vector<std::string> arguments_;
  std::vector<int> origins_;
  std::vector<char*> argv_;
  int argc_ = 0;
  std::unique_ptr<QApplication> app_;
};

// The command line Qt is given: the program's own, with "-platform xcb" after the program name
// when there is an X display and the user chose no platform (QT_QPA_PLATFORM or -platform).
std::vector<std::string> PlatformArguments(int argc, char** argv);

// Names the desktop entry (its file name without ".desktop") that the program's windows belong
// to, so the desktop shows that entry's name and icon for them.
void SetDesktopFileName(const std::string& applicationId);

// Makes the pictures compiled into the program reachable under ":/".
void InitResources();

// Reads the locale settings again whenever Qt delivers a locale change to the application, then
// runs the handler (errors go to the error report).
void WatchLocaleChanges();
void SetLocaleChangeHandler(std::function<void()> handler);
