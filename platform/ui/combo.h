#pragma once
// The drop-down-list combo box (no typing). Text() is the selected item's text,
// empty with no selection. Nothing is selected at creation.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

namespace plat::ui {

class ComboBox : public PlatformClass<ComboBox, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::ComboBox";

  // The user confirmed a choice in the drop-down list. Posted, so it runs after
  // the list has closed; never raised when code sets the selection.
  SimpleEvent SelectionChanged;

  // Item text (rg_XiangMuDingYiWenBen). With a native window: replaces the
  // items at once. Without one: kept (a later text replaces it) and applied at
  // the next creation, then forgotten.
  void SetItemsText(std::string_view rg_XiangMuDingYiWenBen);
  void SetCueText(std::string_view cue);
  // Extra pixels above the default height of the list's items.
  void SetItemHeightExtra(int pixels);

  // Appends an item; its index, -1 without a window.
  int32_t rg_TianJiaXiangMu(std::string_view text, int32_t value);
  int32_t rg_QuXuanZhongXiang() const;
  // -1 clears the selection; raises nothing.
  void rg_ZhiXuanZhongXiang(int32_t index);
  int32_t rg_QuXiangMuShuJu(int32_t index) const;
  std::string rg_QuXiangMuWenBen(int32_t index) const;
  void rg_QingKongXiangMu();

  int32_t ItemCount() const;

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;
  void ApplyText(QWidget* w, const std::string& text) override;
  std::string ReadText(QWidget* w) const override;
  void AfterNativeCreated() override;

 private:
  bool has_kept_items_ = false;
  std::string kept_items_;
  std::string cue_;
  int item_height_extra_ = 0;
};

}  // namespace plat::ui
