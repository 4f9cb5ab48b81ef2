// SPDX-License-Identifier: MIT
#pragma once
// The window's start on the diary of the current directory, as one object: its files mended,
// then read ahead (book/DiaryReadAhead) while the application and the main window are made, the
// window's first loads taking what was read. The folder must be held by this run.
#include <exception>
#include <vector>

#include "book/DiaryReadAhead.h"
#include "platform/controls/PlatformSession.h"

class DiaryStartup {
 public:
  // Mends the files, starts reading them ahead and makes the application, telling the reading
  // when the collator's locale and then the locale settings are set.
  DiaryStartup(int& argc, char** argv);
  DiaryStartup(const DiaryStartup&) = delete;
  DiaryStartup& operator=(const DiaryStartup&) = delete;

  // Shows each failed repair (now that there is an application to show it), then makes the main
  // window, whose loads take the reading's results.
  void CreateMainWindow();

 private:
  std::vector<std::exception_ptr> repairs_;
  // Ends after the application: it waits for the reading, which may still be running.
  DiaryReadAhead reading_;
  TPlatformSession platform_;
};
