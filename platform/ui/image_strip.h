#pragma once
// Inside the window layer: image lists cut from one picture.

#include <QPixmap>
#include <string_view>
#include <vector>

namespace plat::ui::detail {

// The picture at path cut left to right into cells cell_size pixels wide and
// tall (cell_size <= 0: squares of the picture's height). Magenta
// RGB(255,0,255) becomes transparent when asked. Empty when the picture cannot
// be read.
std::vector<QPixmap> CutImageStrip(std::string_view path, int cell_size, bool magenta_transparent);

}  // namespace plat::ui::detail
