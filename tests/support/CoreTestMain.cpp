// SPDX-License-Identifier: MIT
// The suites of the run-time layer and the book: no display and no widget, and no test depends
// on the machine's locale.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
