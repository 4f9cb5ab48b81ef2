// SPDX-License-Identifier: MIT
// Sanitizer builds of the program and of every suite: any report fails the run. What Qt, fontconfig
// and the X libraries keep for the life of the process is no leak; the list is built in, so it
// holds wherever the checkout lives and whoever runs the suite (an unprivileged child may not read
// the checkout). The leak checker leaves thread-local storage alone: walking glibc 2.36's dynamic
// TLS crashes it, so what a library keeps per thread there looks lost (libical's error number).
//
// The leak suppressions that name a function, and readable reports, need a symbolizer. clang's
// runtime looks for llvm's at one path only, warns on standard error the first time it is missing
// (which a case that checks standard error exactly takes for the program's), and then matches
// nothing by function. So the runtime is told which one is there: llvm's, else binutils' addr2line,
// which every machine that builds C++ with Debian's packages has.
#include <unistd.h>

#define TARVEL_TEXT_OF(x) #x
#define TARVEL_TEXT(x) TARVEL_TEXT_OF(x)

// The options are read before the runtime has set up its shadow memory and the C library calls
// it watches: they are put together by hand, with no formatting call, in code it does not check.
#define TARVEL_BEFORE_THE_RUNTIME __attribute__((no_sanitize("address", "undefined")))

namespace {
TARVEL_BEFORE_THE_RUNTIME const char* Symbolizer() {
  static const char* const llvm =
      "/usr/lib/llvm-" TARVEL_TEXT(__clang_major__) "/bin/llvm-symbolizer";
  if (access(llvm, X_OK) == 0) return llvm;
  if (access("/usr/bin/addr2line", X_OK) == 0) return "/usr/bin/addr2line";
  return nullptr;
}

TARVEL_BEFORE_THE_RUNTIME char* Append(char* out, char* end, const char* text) {
  while (*text && out < end) *out++ = *text++;
  return out;
}

TARVEL_BEFORE_THE_RUNTIME const char* WithSymbolizer(char (&buffer)[256], const char* options) {
  char* const end = buffer + sizeof buffer - 1;
  char* out = Append(buffer, end, options);
  if (const char* path = Symbolizer())
    out = Append(Append(out, end, ":external_symbolizer_path="), end, path);
  *out = '\0';
  return buffer;
}
}  // namespace

extern "C" TARVEL_BEFORE_THE_RUNTIME const char* __asan_default_options() {
  static char options[256];
  return WithSymbolizer(options, "detect_leaks=1:abort_on_error=1");
}
extern "C" TARVEL_BEFORE_THE_RUNTIME const char* __ubsan_default_options() {
  static char options[256];
  return WithSymbolizer(options, "print_stacktrace=1:halt_on_error=1");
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
         "leak:icalerrno_return\n"
         // A thread's block of a loaded library's thread-local storage, which the dynamic loader
         // makes on first use (__tls_get_addr) and keeps for the thread's life. The runtime's own
         // suppression names that function, but its fast unwinder stops in the loader, which has
         // no frame pointers, so only the loader's name is left to match.
         "leak:ld-linux-x86-64.so.2\n";
}
