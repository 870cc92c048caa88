#include "platform/ui/statusbar.h"

#include <QWidget>

namespace plat::ui {

void StatusBar::SetPartsText(std::string_view t) { parts_text_ = std::string(t); }
std::string StatusBar::PartsText() const { return parts_text_; }
void StatusBar::SetImageList(std::string_view p, int cell) {
  image_path_ = std::string(p);
  cell_size_ = cell;
}
void StatusBar::SetDockBottom(bool on) { dock_bottom_ = on; }
void StatusBar::rg_ZhiFenQuWenBen(int32_t, std::string_view) {}
void StatusBar::rg_ZhiFenQuTuBiao(int32_t) {}
bool StatusBar::IsSimpleMode() const { return true; }
int32_t StatusBar::PartCount() const { return 0; }
std::vector<int32_t> StatusBar::PartRightEdges() const { return {}; }
std::string StatusBar::PartText(int32_t) const { return {}; }
std::string StatusBar::PartTip(int32_t) const { return {}; }
int32_t StatusBar::PartIcon(int32_t) const { return -1; }
QWidget* StatusBar::BuildNative(QWidget* parent) { return new QWidget(parent); }
void StatusBar::ApplyNative(QWidget*) {}
void StatusBar::ApplyParts(QWidget*) {}

}  // namespace plat::ui
