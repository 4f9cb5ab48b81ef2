// Every suite runs with a QApplication on the offscreen platform, so widget code works without a
// display and no test depends on the machine's locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

#include "platform/Look.h"
#include "platform/PlatformSession.h"

// Sanitizer builds: any report fails the run; what Qt and fontconfig keep for the life of the
// process is no leak. The leak checker leaves thread-local storage alone: walking glibc 2.36's
// dynamic TLS crashes it.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=1";
}
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
extern "C" const char* __lsan_default_options() {
  return "use_tls=0:suppressions=" TARVEL_LSAN_SUPPRESSIONS;
}

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  QApplication app(argc, argv);
  InitResources();
  InstallLook();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
