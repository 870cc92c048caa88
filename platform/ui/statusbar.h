#pragma once
// The status bar: parts at right edges from the part text
// (rg_FenQuDingYiWenBen), an image list for part icons, tips, and a simple
// mode (no parts) for a text without a whole part. Callable from workers.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/definition_texts.h"
#include "platform/ui/window.h"

namespace plat::ui {

class StatusBar : public PlatformClass<StatusBar, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::StatusBar";

  // Stored; applied at creation and at once while the window exists.
  void SetPartsText(std::string_view rg_FenQuDingYiWenBen);
  std::string PartsText() const;
  // The picture at image_path cut into cells of cell_size pixels (square);
  // applied like the part text.
  void SetImageList(std::string_view image_path, int cell_size = 16);
  // Keeps the bar at the bottom edge of its parent, full width.
  void SetDockBottom(bool on);

  // Part index outside 0 .. parts-1: nothing. Otherwise replaces the part's
  // text in the stored part text and, with a window, shows it.
  void rg_ZhiFenQuWenBen(int32_t index, std::string_view text);
  // The second part (index 1) only: stores the icon index and, with a window, shows that image
  // (an index outside the image list leaves the previous icon).
  void rg_ZhiFenQuTuBiao(int32_t icon);

  // ---- reads of the native bar (defaults without a window) ---------------------
  bool IsSimpleMode() const;  // true without a window
  int32_t PartCount() const;  // 0 in simple mode
  std::vector<int32_t> PartRightEdges() const;
  // Left and right pixel of every part in the bar as it is laid out now.
  std::vector<std::pair<int32_t, int32_t>> PartSpans() const;
  std::string PartText(int32_t index) const;
  std::string PartTip(int32_t index) const;
  int32_t PartIcon(int32_t index) const;  // image index shown, -1 for none

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;

 private:
  void ApplyParts(QWidget* w);
  std::string parts_text_;
  std::string image_path_;
  int cell_size_ = 16;
  bool dock_bottom_ = false;
};

}  // namespace plat::ui
