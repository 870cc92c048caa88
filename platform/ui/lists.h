#pragma once
// Row lists: the report-style list ("super list box") and the check list box.
//
// Every row and item operation does nothing and returns its default (-1 for
// indexes, 0 for counts and values, empty for texts) while the control has no
// native window; the selection reads then return the design value. Calls from
// worker threads that belong to a closed window or an earlier showing change
// nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

namespace plat::ui {

namespace detail {
class ReportRows;
}

class ReportList : public PlatformClass<ReportList, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::ReportList";
  enum View { kIconView = 0, kReportView = 3 };

  ReportList();
  ~ReportList() override;

  // A row was selected (by the user or by code), raised once the selection has
  // changed; not when the selection is only emptied.
  SimpleEvent CurrentRowChanged;
  // (row) in-place editing of a cell is about to start; nonzero refuses it.
  Event<int32_t, int32_t> BeginCellEdit;

  // ---- properties: stored, applied at creation and at once with a window ----
  // Column text (rg_LieDingYiWenBen); applied at creation in report view.
  void SetColumnText(std::string_view rg_LieDingYiWenBen);
  void SetView(int view);
  void SetGridLines(bool on);
  void SetFullRowSelect(bool on);
  void SetAlwaysShowSelection(bool on);
  void SetHeaderDragDrop(bool on);
  void SetCheckBoxes(bool on);
  // One row at a time; without it (the default) Ctrl and Shift clicks select
  // several rows, and the readers take the first selected one.
  void SetSingleSelection(bool on);
  // Cells may be edited in place (double click or F2); BeginCellEdit may refuse.
  void SetCellEditing(bool on);
  // The row rg_QuXuanZhongHang reports while there is no native window.
  void SetDesignSelectedRow(int32_t row);
  // Header images: the picture at path cut into square cells of its height.
  void SetHeaderImageList(std::string_view image_path, bool magenta_transparent = false);

  // ---- rows ------------------------------------------------------------------
  // Appends a row with text0 in column 0; its index, -1 without a window.
  int32_t rg_TianJiaHang(std::string_view text0);
  void rg_ZhiDanYuanGeWenBen(int32_t row, int32_t column, std::string_view text);
  // Empty for a row or column that does not exist.
  std::string rg_QuDanYuanGeWenBen(int32_t row, int32_t column) const;
  // The first selected row; -1 for none.
  int32_t rg_QuXuanZhongHang() const;
  int32_t rg_QuHangShu() const;
  // Deletes every row; the columns stay.
  void rg_QingKongLieBiao();

  int32_t ColumnCount() const;
  // Selects row (and makes it the focused row); -1 clears the selection.
  void SelectRow(int32_t row);
  // Check marks of rows (with the check-box property on; false otherwise).
  bool RowChecked(int32_t row) const;
  void SetRowChecked(int32_t row, bool checked);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;
  void AfterNativeCreated() override;

 private:
  friend class detail::ReportRows;
  std::shared_ptr<detail::ReportRows> rows_;  // the rows of the current showing
  std::string columns_;
  int view_ = kReportView;
  bool grid_ = false;
  bool full_row_ = false;
  bool always_show_selection_ = false;
  bool header_drag_ = false;
  bool check_boxes_ = false;
  bool single_selection_ = false;
  bool cell_editing_ = false;
  int32_t design_row_ = -1;
  std::string header_images_;
  bool header_magenta_ = false;
};

class CheckListBox : public PlatformClass<CheckListBox, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::CheckListBox";

  // The selected item changes.
  SimpleEvent SelectionChanged;

  void rg_QingKongXuanXiang();
  // Appends an unchecked item with its value; its index, -1 without a window.
  int32_t rg_TianJiaXuanXiang(std::string_view text, int32_t value);
  int32_t rg_QuXuanXiangShu() const;
  int32_t rg_QuXuanXiangShuJu(int32_t index) const;
  // mark: 0 off, anything else on.
  void rg_ZhiGouXuan(int32_t index, int32_t mark);
  // 1 when the item carries a check mark, 0 otherwise.
  int32_t rg_QuGouXuanZhuangTai(int32_t index) const;
  // Single-check mode: at most one item keeps a mark (see the .cpp).
  void rg_DanXuanMoShi();
  std::string ItemText(int32_t index) const;
  // The selected item; -1 for none.
  int32_t SelectedIndex() const;
  // Selects the item as a click would (raising SelectionChanged); -1 clears.
  void SelectItem(int32_t index);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;

 private:
  void OnItemChanged(int row);
  bool single_ = false;
  bool undoing_ = false;
  bool by_code_ = false;
};

}  // namespace plat::ui
