// Linked into the real-display tests in place of tests/common/test_env.cpp: the
// same sanitizer settings, except that strings passed to the C library need
// not end within their buffers. The X keyboard library hands strndup names
// that are not NUL-terminated; strndup reads only the length it is given, but
// the strict check would report the bytes after them. The Qt platform is xcb,
// set by the fixture itself (tests/support/display).

extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:strict_string_checks=0"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks of system libraries that Qt loads once per process.
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:libQt6Gui.so\n"
         "leak:libQt6Core.so\nleak:libQt6Widgets.so\n";
}

// As in test_env.cpp: Qt's own locks are invisible to ThreadSanitizer.
const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so.6\nrace:libQt6Core.so\nrace:libQt6Gui.so\n";
}

}  // extern "C"
