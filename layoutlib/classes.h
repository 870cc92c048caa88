#pragma once
// The classes of the layout library: a window rectangle, the ratios of one child,
// the record of one bound window and the registry of records.

#include <cstdint>
#include <vector>

#include "platform/object/object.h"
#include "platform/object/object_array.h"
#include "platform/object/startup_classes.h"

namespace rg_vlk_chx {

// A window handle as the exports take it: an X window id fits in 32 bits.
using WindowHandle = uint32_t;

// A window rectangle in screen coordinates.
class rg_RECT : public plat::Generated<rg_RECT, plat::Object> {
 public:
  static constexpr const char kClassName[] = "rg_vlk_chx::rg_RECT";
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  BRENVO_MEMBERS(left, top, right, bottom)
};

// The ratios of one child. The vertical ratios are divided by the negative height
// (top minus bottom) and so are stored negated; the resize multiplies them by the
// same negative quantity.
class rg_wzhhdx : public plat::Generated<rg_wzhhdx, plat::Object> {
 public:
  static constexpr const char kClassName[] = "rg_vlk_chx::rg_wzhhdx";
  static constexpr double kTolerance = 0.000001;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  BRENVO_MEMBERS(x, y, width, height)

 public:
  // Values count as equal when they differ by at most kTolerance.
  bool Equals(const plat::Object& other) const override;
  // All four ratios are finite numbers (a bound window of zero width or height
  // leaves them unusable).
  bool Usable() const;
};

// The record of one bound window; the three arrays are index-aligned.
class rg_zkyshjjg : public plat::Generated<rg_zkyshjjg, plat::Object> {
 public:
  static constexpr const char kClassName[] = "rg_vlk_chx::rg_zkyshjjg";
  WindowHandle container = 0;
  int32_t child_count = 0;
  plat::ObjectArray<rg_RECT> rectangles;  // each child's rectangle at binding time
  plat::ObjectArray<rg_wzhhdx> ratios;
  std::vector<WindowHandle> children;  // in binding order
  BRENVO_MEMBERS(container, child_count, rectangles, ratios, children)
};

// The registry: the records in the order they were bound. Records are only appended.
class rg_kjzkyl : public plat::Generated<rg_kjzkyl, plat::Object> {
 public:
  static constexpr const char kClassName[] = "rg_vlk_chx::rg_kjzkyl";
  plat::ObjectArray<rg_zkyshjjg> records;
  BRENVO_MEMBERS(records)

 public:
  // The first record bound for the window, or null.
  const rg_zkyshjjg* Find(WindowHandle window) const;
};

// The library's start-up class; it has no behaviour of its own.
class rg_qdl : public plat::Generated<rg_qdl, plat::LibraryStartup> {
 public:
  static constexpr const char kClassName[] = "rg_vlk_chx::rg_qdl";
  BRENVO_MEMBERS()
};

}  // namespace rg_vlk_chx
