#pragma once
// The add-staff and edit-staff dialogs: the same controls at the same places,
// one shared base; they differ in the id they show, a few texts, how they fill
// on opening and the request they send.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/combo.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_ZuJianBuJuLei {

// Digits and '-' only: what a phone box takes, typed or pasted.
bool IsPhoneText(std::string_view text);

class rg_RenYuanDangAnChuangKou : public plat::PlatformClass<rg_RenYuanDangAnChuangKou, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_ZuJianBuJuLei::rg_RenYuanDangAnChuangKou";

  int DesignWidth() const override { return 369; }
  int DesignHeight() const override { return 482; }
  void Layout() override;

  // Created: fills the controls for this opening.
  int32_t rg_TianChong(plat::Object* sender);
  // Clicked of both buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  // CharInput of the phone box: refuses anything but digits and '-'.
  int32_t rg_ShouJiHaoZiFu(plat::Object* sender, int32_t ch);

  plat::ui::Label rg_IDBiaoQian;
  plat::ui::EditBox rg_IDBianJiKuang;
  plat::ui::Label rg_ShouJiHaoBiaoQian;
  plat::ui::EditBox rg_ShouJiHaoBianJiKuang;
  plat::ui::Label rg_MiMaBiaoQian;
  plat::ui::EditBox rg_MiMaBianJiKuang;
  plat::ui::Label rg_XingMingBiaoQian;
  plat::ui::EditBox rg_XingMingBianJiKuang;
  plat::ui::Label rg_ShenFenZhengBiaoQian;
  plat::ui::EditBox rg_ShenFenZhengBianJiKuang;
  plat::ui::Label rg_XingBieBiaoQian;
  plat::ui::ComboBox rg_XingBieZuHeKuang;
  plat::ui::SuperButton rg_QueRenAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;

  BRENVO_MEMBERS(rg_IDBiaoQian, rg_IDBianJiKuang, rg_ShouJiHaoBiaoQian, rg_ShouJiHaoBianJiKuang, rg_MiMaBiaoQian,
                 rg_MiMaBianJiKuang, rg_XingMingBiaoQian, rg_XingMingBianJiKuang, rg_ShenFenZhengBiaoQian,
                 rg_ShenFenZhengBianJiKuang, rg_XingBieBiaoQian, rg_XingBieZuHeKuang, rg_QueRenAnNiu, rg_GuanBiAnNiu)

 protected:
  struct Texts {
    const char* id_label;
    const char* confirm;
    const char* confirm_tip;
    bool password_required;
  };
  virtual Texts DialogTexts() const = 0;
  virtual void FillOnOpening() = 0;
  // The checks passed: send the request. sex is "0" or "1".
  virtual void Send(const std::string& phone, const std::string& password, const std::string& name,
                    const std::string& idcard, const std::string& sex) = 0;
  // A message box owned by the dialog, caption "友情提示".
  void Tell(const std::string& text);

 public:
  plat::OwnTarget target_{this};
};

class rg_ChuangKou_XinZengRenYuan : public plat::Generated<rg_ChuangKou_XinZengRenYuan, rg_RenYuanDangAnChuangKou> {
 public:
  static constexpr const char kClassName[] = "rg_com_ZuJianBuJuLei::rg_ChuangKou_XinZengRenYuan";
  static constexpr bool kIdentityEquals = true;
  rg_ChuangKou_XinZengRenYuan() { SetTitle("新增人员"); }

  void rg_TianJiaRenYuan(const std::string& phone, const std::string& password, const std::string& name,
                         const std::string& idcard, const std::string& sex);

 protected:
  Texts DialogTexts() const override { return {"分类id：", "新 增", "新增人员", true}; }
  void FillOnOpening() override;
  void Send(const std::string& phone, const std::string& password, const std::string& name, const std::string& idcard,
            const std::string& sex) override {
    rg_TianJiaRenYuan(phone, password, name, idcard, sex);
  }

 private:
  std::string group_;  // the group shown at the opening: the one the staff joins
};

class rg_ChuangKou_XiuGaiRenYuan : public plat::Generated<rg_ChuangKou_XiuGaiRenYuan, rg_RenYuanDangAnChuangKou> {
 public:
  static constexpr const char kClassName[] = "rg_com_ZuJianBuJuLei::rg_ChuangKou_XiuGaiRenYuan";
  static constexpr bool kIdentityEquals = true;
  rg_ChuangKou_XiuGaiRenYuan() { SetTitle("修改人员档案资料"); }

  void rg_XiuGaiRenYuanDangAn(const std::string& uid, const std::string& phone, const std::string& password,
                              const std::string& name, const std::string& idcard, const std::string& sex);

 protected:
  Texts DialogTexts() const override { return {"人员信息id：", "确 认", "确认修改资料", false}; }
  void FillOnOpening() override;
  void Send(const std::string& phone, const std::string& password, const std::string& name, const std::string& idcard,
            const std::string& sex) override;

 private:
  std::string uid_;    // the staff member shown at the opening
  std::string phone_;  // the phone shown at the opening
};

}  // namespace rg_com_ZuJianBuJuLei
