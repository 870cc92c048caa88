/*
 * Converts design units to pixels through a process-wide DPI factor and parses font texts into
 * optional fields. g_factor is atomic, so any thread can read Scale while start-up or a test calls
 * SetDpiFactor. ParseFontText splits on commas, trims the leading blanks of every field except the
 * face, and leaves a field unset when it is empty or missing.
 */
#include "platform/ui/metrics.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace plat::ui {
namespace {
std::atomic<double> g_factor{1.0};

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::optional<int> ToInt(std::string_view s) {
  std::string t(s);
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  // strtol skips leading white space and stops at the first non-digit, so "9pt" gives 9; a text
  // without digits gives nothing.
  long v = std::strtol(t.c_str(), &end, 10);
  if (end == t.c_str()) return std::nullopt;
  // Clamped before narrowing, so a long value outside the int range cannot overflow the cast.
  if (v > 1000000) v = 1000000;
  if (v < -1000000) v = -1000000;
  return static_cast<int>(v);
}

// Cuts a UTF-8 text to at most n characters.
std::string FirstChars(std::string_view s, size_t n) {
  size_t chars = 0;
  size_t i = 0;
  while (i < s.size() && chars < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte; a continuation or invalid byte counts as one character
    // of one byte.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i += len;
    ++chars;
  }
  // min guards against a multi-byte sequence cut short at the end of the text.
  return std::string(s.substr(0, std::min(i, s.size())));
}
}  // namespace

double DpiFactorFromDpi(double dpi) {
  if (!(dpi > 96.0)) return 1.0;  // also catches NaN and 0
  return dpi / 96.0;
}

int ScaleBy(double factor, int design_value) {
  // Adds 0.5 and then truncates: 10 * 1.25 + 0.5 = 13.0 gives 13; for negatives truncation goes
  // toward zero, so -10 * 1.25 gives -12.
  return static_cast<int>(std::trunc(static_cast<double>(design_value) * factor + 0.5));
}

double DpiFactor() { return g_factor.load(); }
int Scale(int design_value) { return ScaleBy(DpiFactor(), design_value); }
// Values below 1, NaN and infinities all become 1.
void SetDpiFactor(double factor) { g_factor.store(factor < 1.0 || !std::isfinite(factor) ? 1.0 : factor); }

FontText ParseFontText(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string_view f = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // The face keeps its leading blanks; all later fields lose them.
    fields.push_back(fields.empty() ? f : TrimLeft(f));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  FontText out;
  auto flag = [&](size_t i) -> std::optional<bool> {
    if (i >= fields.size() || fields[i].empty()) return std::nullopt;
    return fields[i] == "1";
  };
  // fields always has at least one entry, because the loop pushes before it can break.
  if (!fields[0].empty()) out.face = FirstChars(fields[0], 31);
  if (fields.size() > 1) out.points = ToInt(fields[1]);
  out.bold = flag(2);
  out.italic = flag(3);
  out.underline = flag(4);
  out.strike_out = flag(5);
  if (fields.size() > 6) {
    if (auto r = ToInt(fields[6])) {
      // C++ % keeps the sign of the dividend, so -10 stays -10 here and then becomes 3590.
      int v = *r % 3600;
      if (v < 0) v += 3600;
      out.rotation = v;
    }
  }
  return out;
}

int FontPixelHeight(double logical_dpi, int points) {
  // e.g. 96 dpi and 9 points: 96 * 9 / 72 + 0.5 = 12.5, truncated to 12; 0 points give 0.
  double h = std::trunc(logical_dpi * std::abs(points) / 72.0 + 0.5);
  return h > 0 ? static_cast<int>(h) : 0;
}

}  // namespace plat::ui
