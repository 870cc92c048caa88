// Linked into every test program: sanitizer settings and the Qt platform, set in
// the program itself so they hold however the test is started (the real-display
// tests set their own platform before they start Qt).

#include <cstdlib>

extern "C" {

// The real-display tests build this file with BRENVO_LAX_STRING_CHECKS: the X keyboard
// library hands strndup names that are not NUL-terminated; strndup reads only the
// length it is given, but the strict check would report the bytes after them.
#ifdef BRENVO_LAX_STRING_CHECKS
const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=0"; }
#else
const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=1"; }
#endif
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks of system libraries that Qt loads once per process.
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:libQt6Gui.so\n"
         "leak:libQt6Core.so\nleak:libQt6Widgets.so\n";
}

// A ThreadSanitizer build: scripts/tsan.supp, the list scripts/tsan.sh passes too.
#ifdef BRENVO_TSAN_SUPPRESSIONS
const char* __tsan_default_suppressions() {
  return
#include BRENVO_TSAN_SUPPRESSIONS
      ;
}
#endif

}  // extern "C"

namespace {
// GUI tests run on Qt's offscreen platform unless told otherwise.
const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);
}  // namespace
