/*
 * Compares ratios with a tolerance, checks that ratios are finite and finds a window's record in
 * the registry.
 */
#include "layoutlib/classes.h"

#include <cmath>

namespace rg_vlk_chx {

namespace {
// Inclusive: a difference of exactly kTolerance still counts as near.
bool Near(double a, double b) { return std::fabs(a - b) <= rg_wzhhdx::kTolerance; }
}  // namespace

bool rg_wzhhdx::Equals(const plat::Object& other) const {
  if (!plat::SameClass(other.GetClassRecord(), ClassRecord())) return false;
  const auto* o = dynamic_cast<const rg_wzhhdx*>(&other);
  return o != nullptr && Near(x, o->x) && Near(y, o->y) && Near(width, o->width) && Near(height, o->height);
}

bool rg_wzhhdx::Usable() const {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

// Scans from the front, so when one window was bound twice the earliest record wins.
const rg_zkyshjjg* rg_kjzkyl::Find(WindowHandle window) const {
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].container == window) return &records[i];
  }
  return nullptr;
}

}  // namespace rg_vlk_chx
