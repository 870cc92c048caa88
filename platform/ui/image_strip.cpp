/*
 * Cuts a horizontal image strip into equal square cells of pixmaps, optionally turning pure
 * magenta pixels fully transparent first.
 */
#include "platform/ui/image_strip.h"

#include <QImage>

#include "platform/ui/native.h"

namespace plat::ui::detail {

std::vector<QPixmap> CutImageStrip(std::string_view path, int cell_size, bool magenta_transparent) {
  std::vector<QPixmap> cells;
  if (path.empty()) return cells;
  QImage strip(ToQ(path));
  if (strip.isNull()) return cells;
  strip = strip.convertToFormat(QImage::Format_ARGB32);
  if (magenta_transparent) {
    for (int y = 0; y < strip.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
      for (int x = 0; x < strip.width(); ++x) {
        // Alpha is masked off, so magenta pixels of any opacity match.
        if ((line[x] & 0x00ffffffu) == 0x00ff00ffu) line[x] = 0;
      }
    }
  }
  // A cell size of 0 or less uses the strip height, so a 64x16 strip gives four 16-pixel cells.
  const int cell = cell_size > 0 ? cell_size : strip.height();
  if (cell <= 0) return cells;
  const int h = std::min(cell, strip.height());
  // A narrower leftover at the right end is dropped; h limits cells taller than the strip.
  for (int x = 0; x + cell <= strip.width(); x += cell) {
    cells.push_back(QPixmap::fromImage(strip.copy(x, 0, cell, h)));
  }
  return cells;
}

}  // namespace plat::ui::detail
