// SPDX-License-Identifier: MIT
// The suites of windows and controls run with a QApplication on the offscreen platform, so widget
// code works without a display and no test depends on the machine's locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

#include "platform/controls/Accessibility.h"
#include "platform/controls/Look.h"
#include "platform/controls/PlatformSession.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  QApplication app(argc, argv);
  InitResources();
  InstallLook();
  InstallAccessibility();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
