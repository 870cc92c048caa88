#include "platform/ui/combo.h"

#include <QWidget>

namespace plat::ui {

void ComboBox::SetItemsText(std::string_view t) {
  kept_items_ = std::string(t);
  has_kept_items_ = true;
}
void ComboBox::SetCueText(std::string_view cue) { cue_ = std::string(cue); }
void ComboBox::SetItemHeightExtra(int pixels) { item_height_extra_ = pixels; }
int32_t ComboBox::rg_TianJiaXiangMu(std::string_view, int32_t) { return -1; }
int32_t ComboBox::rg_QuXuanZhongXiang() const { return -1; }
void ComboBox::rg_ZhiXuanZhongXiang(int32_t) {}
int32_t ComboBox::rg_QuXiangMuShuJu(int32_t) const { return 0; }
std::string ComboBox::rg_QuXiangMuWenBen(int32_t) const { return {}; }
void ComboBox::rg_QingKongXiangMu() {}
int32_t ComboBox::ItemCount() const { return 0; }
QWidget* ComboBox::BuildNative(QWidget* parent) { return new QWidget(parent); }
void ComboBox::ApplyNative(QWidget*) {}
void ComboBox::ApplyText(QWidget*, const std::string&) {}
std::string ComboBox::ReadText(QWidget*) const { return {}; }
void ComboBox::AfterNativeCreated() {}

}  // namespace plat::ui
