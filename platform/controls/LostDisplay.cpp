// SPDX-License-Identifier: MIT
#include "platform/controls/LostDisplay.h"

#include <cstdio>
#include <cstdlib>

#include "platform/controls/Application.h"

namespace {

void SaveAtUnexpectedExit() {
  if (!Application.MainForm()) return;
  Application.DisplayLost();
  // What is left of the exit (the destructors of Qt's objects and of the windows) would talk to
  // the display that is gone; the saves are done.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace

void SaveWhenTheDisplayIsLost() {
  static bool registered = false;
  if (registered) return;
  registered = std::atexit(SaveAtUnexpectedExit) == 0;
}
