// The library on a private Xvfb: bind real windows, resize the parent and read
// the children's geometry and stacking order back from the server. The library
// is loaded by name and unloaded before the server stops, since it keeps its
// connection until unload.

#include <gtest/gtest.h>

// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/display/xvfb.h"

namespace {

using brenvo::test::Xvfb;

int g_host_errors = 0;
int HostHandler(Display*, XErrorEvent*) {
  ++g_host_errors;
  return 0;
}

struct Geometry {
  int x, y;
  unsigned width, height, border;
};

using Export = int32_t (*)(uint32_t);
Export tarnAdpBindContainer = nullptr;
Export tarnAdpBindWindows = nullptr;
Export tarnAdpResize = nullptr;

class FenwyX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new Xvfb(1280, 1024);
    if (server_->display().empty()) return;
    // The library opens DISPLAY at its first call.
    setenv("DISPLAY", server_->display().c_str(), 1);
    library_ = dlopen(FENWY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return;
    tarnAdpBindContainer = reinterpret_cast<Export>(dlsym(library_, "tarnAdpBindContainer"));
    tarnAdpBindWindows = reinterpret_cast<Export>(dlsym(library_, "tarnAdpBindWindows"));
    tarnAdpResize = reinterpret_cast<Export>(dlsym(library_, "tarnAdpResize"));
    // One host connection for the whole suite: a new connection could be given
    // the window ids of a closed one, which the library's records still name.
    dpy_ = XOpenDisplay(server_->display().c_str());
  }
  static void TearDownTestSuite() {
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    if (library_ != nullptr) dlclose(library_);  // closes the library's connection
    library_ = nullptr;
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(server_->display().empty()) << "Xvfb (package xvfb) did not start";
    ASSERT_NE(library_, nullptr) << dlerror();
    ASSERT_NE(tarnAdpBindContainer, nullptr);
    ASSERT_NE(tarnAdpBindWindows, nullptr);
    ASSERT_NE(tarnAdpResize, nullptr);
    ASSERT_NE(dpy_, nullptr);
    g_host_errors = 0;
    XSetErrorHandler(HostHandler);
  }

  Window Make(Window parent, int x, int y, unsigned w, unsigned h, unsigned border = 0) {
    Window win = XCreateSimpleWindow(dpy_, parent, x, y, w, h, border, 0, 0xffffff);
    XMapWindow(dpy_, win);
    return win;
  }
  Geometry Get(Window w) {
    Window root;
    Geometry g{};
    unsigned depth;
    EXPECT_NE(XGetGeometry(dpy_, w, &root, &g.x, &g.y, &g.width, &g.height, &g.border, &depth), 0);
    return g;
  }
  std::vector<Window> StackBottomFirst(Window parent) {
    Window root, up, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(dpy_, parent, &root, &up, &kids, &n);
    std::vector<Window> out(kids, kids + n);
    if (kids != nullptr) XFree(kids);
    return out;
  }
  void SetFrameExtents(Window w, long left, long right, long top, long bottom) {
    long values[4] = {left, right, top, bottom};
    Atom name = XInternAtom(dpy_, "_NET_FRAME_EXTENTS", False);
    XChangeProperty(dpy_, w, name, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(values), 4);
  }

  static inline Xvfb* server_ = nullptr;
  static inline void* library_ = nullptr;
  static inline Display* dpy_ = nullptr;
};

// Outer rectangle {left, top, right, bottom} in root coordinates.
struct Outer {
  int l, t, r, b;
};

// What the resize gives a child recorded at c in parent p (caption cap) when the
// parent's outer rectangle becomes q: outer x, y, width, height.
struct Place {
  int x, y, w, h;
};
Place Expect(Outer c, Outer p, int cap, Outer q) {
  const double w = p.r - p.l, d = p.t - p.b, w2 = q.r - q.l, d2 = q.t - q.b;
  return Place{static_cast<int>((c.l - p.l) / w * w2), static_cast<int>((c.t - cap - p.t) / d * d2),
               static_cast<int>((c.r - c.l) / w * w2), static_cast<int>((c.b - c.t) / d * d2)};
}

void ExpectPlaced(const Geometry& g, Place p, const char* what) {
  EXPECT_EQ(g.x, p.x) << what;
  EXPECT_EQ(g.y, p.y) << what;
  EXPECT_EQ(static_cast<int>(g.width + 2 * g.border), p.w) << what;
  EXPECT_EQ(static_cast<int>(g.height + 2 * g.border), p.h) << what;
}

TEST_F(FenwyX11, ContainerChildrenFollowTheResizeAndStackInReverse) {
  Window root = DefaultRootWindow(dpy_);
  Window parent = Make(root, 50, 40, 400, 300);
  Window a = Make(parent, 10, 10, 100, 50);
  Window b = Make(parent, 200, 20, 150, 80, 5);
  Window c = Make(parent, 21, 151, 301, 99);
  XSync(dpy_, False);  // the library talks to the server on its own connection

  ASSERT_EQ(tarnAdpBindContainer(static_cast<uint32_t>(parent)), 3);
  XResizeWindow(dpy_, parent, 801, 577);
  XSync(dpy_, False);
  tarnAdpResize(static_cast<uint32_t>(parent));

  const Outer p{50, 40, 450, 340}, q{50, 40, 851, 617};
  ExpectPlaced(Get(a), Expect({60, 50, 160, 100}, p, 0, q), "a");
  ExpectPlaced(Get(b), Expect({250, 60, 410, 150}, p, 0, q), "b (bordered)");
  EXPECT_EQ(Get(b).border, 5u);
  ExpectPlaced(Get(c), Expect({71, 191, 372, 290}, p, 0, q), "c");
  // Bound topmost first (c, b, a) and each raised in turn: a ends on top.
  EXPECT_EQ(StackBottomFirst(parent), (std::vector<Window>{c, b, a}));
  EXPECT_EQ(g_host_errors, 0);
}

TEST_F(FenwyX11, FramedWindowUsesItsExtentsAndCaption) {
  Window root = DefaultRootWindow(dpy_);
  Window top = Make(root, 100, 80, 400, 300);
  // As a window manager would have framed it: 4 px sides, 24 px caption.
  SetFrameExtents(top, 4, 4, 24, 4);
  Window a = Make(top, 30, 40, 120, 60);
  Window b = Make(top, 200, 150, 100, 100, 2);
  XSync(dpy_, False);

  ASSERT_EQ(tarnAdpBindWindows(static_cast<uint32_t>(top)), 2);
  XResizeWindow(dpy_, top, 600, 450);
  XSync(dpy_, False);
  tarnAdpResize(static_cast<uint32_t>(top));

  const Outer p{96, 56, 504, 384}, q{96, 56, 704, 534};
  ExpectPlaced(Get(a), Expect({130, 120, 250, 180}, p, 24, q), "a");
  ExpectPlaced(Get(b), Expect({300, 230, 404, 334}, p, 24, q), "b");
  EXPECT_EQ(g_host_errors, 0);
}

TEST_F(FenwyX11, BadHandlesAndDestroyedChildrenAreCaughtQuietly) {
  Window root = DefaultRootWindow(dpy_);
  Window parent = Make(root, 0, 0, 200, 100);
  Window a = Make(parent, 0, 0, 50, 50);
  Window gone = Make(parent, 50, 0, 50, 50);
  Window c = Make(parent, 100, 0, 50, 50);
  XSync(dpy_, False);

  EXPECT_EQ(tarnAdpBindContainer(0x7ffff0u), 0);  // no such window
  EXPECT_EQ(tarnAdpBindWindows(0), 0);
  EXPECT_EQ(tarnAdpResize(0x7ffff0u), 0);
  ASSERT_EQ(tarnAdpBindContainer(static_cast<uint32_t>(parent)), 3);

  XDestroyWindow(dpy_, gone);
  XResizeWindow(dpy_, parent, 400, 200);
  XSync(dpy_, False);
  tarnAdpResize(static_cast<uint32_t>(parent));
  EXPECT_EQ(Get(a).width, 100u);
  EXPECT_EQ(Get(c).x, 200);
  EXPECT_EQ(Get(c).height, 100u);

  // The library's errors never reached the host's handler, which is back in place.
  EXPECT_EQ(g_host_errors, 0);
  EXPECT_EQ(XSetErrorHandler(HostHandler), &HostHandler);
  XWindowAttributes attrs;
  XGetWindowAttributes(dpy_, 0x7ffff0u, &attrs);  // the host's own error still reaches it
  XSync(dpy_, False);
  EXPECT_EQ(g_host_errors, 1);
}

}  // namespace
