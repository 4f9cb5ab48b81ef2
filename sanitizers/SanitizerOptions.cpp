// SPDX-License-Identifier: MIT
// Sanitizer builds of the program and of every suite: any report fails the run. What Qt, fontconfig
// and the X libraries keep for the life of the process is no leak; the list is built in, so it
// holds wherever the checkout lives and whoever runs the suite (an unprivileged child may not read
// the checkout). The leak checker leaves thread-local storage alone: walking glibc 2.36's dynamic
// TLS crashes it, so what a library keeps per thread there looks lost (libical's error number).
extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=1";
}
extern "C" const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}
extern "C" const char* __lsan_default_options() {
  // A suppressed leak is no report: standard error stays what the program wrote.
  return "use_tls=0:print_suppressions=0";
}
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libQt6Core\n"
         "leak:libQt6Gui\n"
         "leak:libQt6Widgets\n"
         "leak:libQt6XcbQpa\n"
         "leak:libxcb\n"
         "leak:libX11\n"
         "leak:libdbus\n"
         "leak:libglib\n"
         "leak:libEGL\n"
         "leak:libGLX\n"
         "leak:libicu\n"
         // OpenSSL, which Qt's TLS backend loads for the sync: what it keeps for the process.
         "leak:libcrypto.so\n"
         "leak:libssl.so\n"
         "leak:icalerrno_return\n";
}
