// Linked into every test program: sanitizer settings and the Qt platform, set in
// the program itself so they hold however the test is started (the real-display
// tests set their own platform before they start Qt).

#include <cstdlib>

#ifdef BRENVO_TSAN_SUPPRESSIONS
#include <dlfcn.h>
#include <pthread.h>

#include <cstring>
#endif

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
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
#endif

}  // extern "C"

#ifdef BRENVO_TSAN_SUPPRESSIONS
// Threads Qt starts for itself (its global thread pool, which the raster paint
// engine fills spans with; the accessibility bridge's D-Bus thread; a file
// dialog's file-info gatherer; the xcb event reader) run Qt code only and
// synchronise with the UI thread through Qt's futexes, which ThreadSanitizer
// cannot see. Their memory accesses are not recorded; the UI thread's and the
// project's own threads' are, Qt's calls on them included. The project itself
// must start no thread through Qt (QThread, QThreadPool, QtConcurrent): its code
// would run unchecked there.
namespace {
struct QtThreadStart {
  void* (*fn)(void*);
  void* arg;
};
void* StartUnseen(void* p) {
  __tsan_ignore_thread_begin();
  auto* s = static_cast<QtThreadStart*>(p);
  void* (*fn)(void*) = s->fn;
  void* arg = s->arg;
  delete s;
  void* result = fn(arg);
  __tsan_ignore_thread_end();
  return result;
}
bool CalledFromQt(const void* pc) {
  Dl_info info{};
  return dladdr(pc, &info) != 0 && info.dli_fname != nullptr && std::strstr(info.dli_fname, "/libQt6") != nullptr;
}
}  // namespace

extern "C" int pthread_create(pthread_t* t, const pthread_attr_t* attr, void* (*fn)(void*), void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (!CalledFromQt(__builtin_return_address(0))) return next(t, attr, fn, arg);
  auto* s = new QtThreadStart{fn, arg};
  const int rc = next(t, attr, StartUnseen, s);
  if (rc != 0) delete s;
  return rc;
}
#endif

namespace {
// GUI tests run on Qt's offscreen platform unless told otherwise.
const int offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);
}  // namespace
