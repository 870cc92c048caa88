#include "platform/ui/lists.h"

#include <QWidget>

namespace plat::ui {
namespace detail {
class ReportRows {};
}  // namespace detail

ReportList::ReportList() = default;
ReportList::~ReportList() = default;
void ReportList::SetColumnText(std::string_view t) { columns_ = std::string(t); }
void ReportList::SetView(int view) { view_ = view; }
void ReportList::SetGridLines(bool on) { grid_ = on; }
void ReportList::SetFullRowSelect(bool on) { full_row_ = on; }
void ReportList::SetAlwaysShowSelection(bool on) { always_show_selection_ = on; }
void ReportList::SetHeaderDragDrop(bool on) { header_drag_ = on; }
void ReportList::SetCheckBoxes(bool on) { check_boxes_ = on; }
void ReportList::SetCellEditing(bool on) { cell_editing_ = on; }
void ReportList::SetDesignSelectedRow(int32_t row) { design_row_ = row; }
void ReportList::SetHeaderImageList(std::string_view p, bool m) {
  header_images_ = std::string(p);
  header_magenta_ = m;
}
int32_t ReportList::rg_TianJiaHang(std::string_view) { return -1; }
void ReportList::rg_ZhiDanYuanGeWenBen(int32_t, int32_t, std::string_view) {}
std::string ReportList::rg_QuDanYuanGeWenBen(int32_t, int32_t) const { return {}; }
int32_t ReportList::rg_QuXuanZhongHang() const { return design_row_; }
int32_t ReportList::rg_QuHangShu() const { return 0; }
void ReportList::rg_QingKongLieBiao() {}
int32_t ReportList::ColumnCount() const { return 0; }
void ReportList::SelectRow(int32_t) {}
bool ReportList::RowChecked(int32_t) const { return false; }
void ReportList::SetRowChecked(int32_t, bool) {}
QWidget* ReportList::BuildNative(QWidget* parent) { return new QWidget(parent); }
void ReportList::ApplyNative(QWidget*) {}
void ReportList::AfterNativeCreated() {}

void CheckListBox::rg_QingKongXuanXiang() {}
int32_t CheckListBox::rg_TianJiaXuanXiang(std::string_view, int32_t) { return -1; }
int32_t CheckListBox::rg_QuXuanXiangShu() const { return 0; }
int32_t CheckListBox::rg_QuXuanXiangShuJu(int32_t) const { return 0; }
void CheckListBox::rg_ZhiGouXuan(int32_t, int32_t) {}
int32_t CheckListBox::rg_QuGouXuanZhuangTai(int32_t) const { return 0; }
void CheckListBox::rg_DanXuanMoShi() { single_ = true; }
std::string CheckListBox::ItemText(int32_t) const { return {}; }
QWidget* CheckListBox::BuildNative(QWidget* parent) { return new QWidget(parent); }
void CheckListBox::ApplyNative(QWidget*) {}
void CheckListBox::OnItemChanged(int) {}

}  // namespace plat::ui
