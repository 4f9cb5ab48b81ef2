// SPDX-License-Identifier: MIT
// ThreadSanitizer builds of the program and of every suite: the first report ends the run with a
// failure (exit status 66). Built in, so they hold wherever the checkout lives and whoever runs
// the suite.
//
// Qt, fontconfig, glib and the C++ library are not built with ThreadSanitizer, so it cannot see
// the atomics and futexes with which they order their own threads (Qt's pool that draws and
// converts images in bands, its D-Bus and X threads). Checked there, it reports races between
// those threads that are none, in memcpy, malloc and realloc called from inside Qt Gui and Qt
// Core. ignore_noninstrumented_modules leaves unchecked what those libraries touch through such
// calls; every read and write of our own code, on any thread, is still checked, and its locks,
// atomics, threads and futures order it as usual.
extern "C" const char* __tsan_default_options() {
  return "halt_on_error=1:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1";
}
// libdbus takes its connection's locks in one order when Qt's D-Bus thread dispatches and in the
// other when the connection is closed at exit, both inside libdbus: a lock-order report that has
// no lock of ours in it.
extern "C" const char* __tsan_default_suppressions() {
  return "deadlock:libdbus-1.so\n";
}
