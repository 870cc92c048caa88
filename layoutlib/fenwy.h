#pragma once
// The exports of libFenwy.so. A window handle is an X window id; every function
// runs on the library's own display connection (DISPLAY), so a host flushes its
// own connection before it binds.

#include <cstdint>

extern "C" {
// Records the direct children of a top-level window, their offsets taken from
// below its caption; returns the number of children recorded.
int32_t tarnAdpBindWindows(uint32_t window);
// Records the direct children of a container inside a window; returns the number
// of children recorded.
int32_t tarnAdpBindContainer(uint32_t window);
// Moves and sizes the children of the first record bound for the window to their
// recorded proportions of its current outer rectangle. The result has no meaning.
int32_t tarnAdpResize(uint32_t window);
}
