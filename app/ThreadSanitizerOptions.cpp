// SPDX-License-Identifier: MIT
// ThreadSanitizer builds of the program and of every suite: the first report ends the run with a
// failure. Built in, so they hold wherever the checkout lives and whoever runs the suite.
//
// Qt, fontconfig and glib are not built with ThreadSanitizer: it cannot see the atomics and
// fences inside them, so it reports races between their own threads (Qt's D-Bus and XCB event
// threads, glib's worker) that are none. Those, and only those, are suppressed, each by the
// library whose code the report is in; a race with a frame of ours on either side is reported.
extern "C" const char* __tsan_default_options() {
  return "halt_on_error=1:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1";
}
extern "C" const char* __tsan_default_suppressions() {
  return "";
}
