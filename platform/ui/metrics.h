#pragma once
// Design units, the DPI factor and font texts.
//
// Window and control geometry is written in design units (pixels at 96 dpi).
// The DPI factor is max(1, dpi / 96), taken once from the screen's logical DPI;
// a design value v becomes trunc(v * factor + 0.5) pixels.

#include <optional>
#include <string>
#include <string_view>

namespace plat::ui {

double DpiFactorFromDpi(double dpi);
int ScaleBy(double factor, int design_value);

// The process-wide factor: 1 until InitUi (ui_app.h) has read the screen.
double DpiFactor();
int Scale(int design_value);
// Replaces the process-wide factor (start-up does it once; tests may too).
void SetDpiFactor(double factor);

// A font text: comma-separated face, size in points, bold, italic, underline,
// strike-out, rotation in tenths of a degree, e.g. "微软雅黑, 9, 0, 0, 0, 0, 0".
// Blanks after a comma are not part of a value. A missing field keeps the
// default font's value.
struct FontText {
  std::optional<std::string> face;  // at most 31 characters kept
  std::optional<int> points;
  std::optional<bool> bold;  // "1" only
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<bool> strike_out;
  std::optional<int> rotation;  // 0..3599
};
FontText ParseFontText(std::string_view text);

// Cell height in pixels of a font of |points| on a screen of logical_dpi:
// trunc(dpi * |points| / 72 + 0.5); 0 means "keep the default height".
int FontPixelHeight(double logical_dpi, int points);

}  // namespace plat::ui
