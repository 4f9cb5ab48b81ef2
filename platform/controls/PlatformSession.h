#pragma once
// The desktop platform for the life of the program: the Qt application on the xcb platform unless
// the user chose one, the program's look, the locale settings (read again when the desktop says
// they changed).
#include <functional>
#include <memory>

class QApplication;

class TPlatformSession {
 public:
  TPlatformSession(int& argc, char** argv);
  ~TPlatformSession();
  TPlatformSession(const TPlatformSession&) = delete;
  TPlatformSession& operator=(const TPlatformSession&) = delete;

 private:
  std::unique_ptr<QApplication> app_;
};

// Makes the pictures compiled into the program reachable under ":/".
void InitResources();

// Reads the locale settings again whenever Qt delivers a locale change to the application, then
// runs the handler (errors go to the error report).
void WatchLocaleChanges();
void SetLocaleChangeHandler(std::function<void()> handler);
