#pragma once
// The edit-plan dialog: loads the plan selected on the task-plan page on its
// own pool, shows whether it is in force, and writes name, hint and effective
// time back to that plan.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/datebox.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_RenWuJiHua {

class rg_ChuangKou_XiuGaiRenWuJiHua : public plat::Generated<rg_ChuangKou_XiuGaiRenWuJiHua, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_RenWuJiHua::rg_ChuangKou_XiuGaiRenWuJiHua";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ChuangKou_XiuGaiRenWuJiHua();
  ~rg_ChuangKou_XiuGaiRenWuJiHua() override;
  int DesignWidth() const override { return 372; }
  int DesignHeight() const override { return 528; }
  void Layout() override;

  // Created: starts the pool and loads the plan selected at this opening.
  int32_t rg_QiDongJiaZaiJiHua(plat::Object* sender);
  // Destroying: a load still running fills nothing.
  int32_t rg_XiuGaiJiHuaXiaoHui(plat::Object* sender);
  // The pool's task handler (worker).
  int32_t rg_ChuLiXiuGaiJiHuaRenWu(plat::Object* sender, Task* task);
  // The load (worker).
  void rg_JiaZaiJiHua(const Task& task);
  // Clicked of the confirm and close buttons.
  int32_t rg_ChuLiXiuGaiJiHua(plat::Object* sender);
  // The update (UI thread).
  void rg_XiuGaiJiHua(const std::string& name, const std::string& hint);
  // DateTimeChanged of the date box.
  int32_t rg_XiuGaiRiQiGaiBian(plat::Object* sender);

  // The effective time the confirm sends when the tick box is off: the loaded
  // sxtime, or the picked day. UI thread.
  const std::string& PickedTime() const { return picked_; }
  // The plan has loaded in this showing (UI thread).
  bool Loaded() const { return loaded_; }

  plat::ui::Label rg_SuiJiIDBiaoQian;
  plat::ui::EditBox rg_SuiJiIDBianJiKuang;
  plat::ui::Label rg_JiHuaMingChengBiaoQian;
  plat::ui::EditBox rg_JiHuaMingChengBianJiKuang;
  plat::ui::SuperButton rg_QueRenAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;
  plat::ui::Label rg_TiShiXiaoXiBiaoQian;
  plat::ui::EditBox rg_TiShiXiaoXiBianJiKuang;
  plat::ui::Label rg_ZhiXingShiJianBiaoQian;
  plat::ui::DateBox rg_ShengXiaoRiQiKuang;
  plat::ui::CheckBox rg_LiJiShengXiaoXuanZeKuang;
  plat::ui::Label rg_ZhuangTaiBiaoQian;

 private:
  // UI thread only: what this showing loaded and picked.
  std::string picked_;
  bool loaded_ = false;
  std::string kid_;
  std::string agentid_;
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;

  BRENVO_MEMBERS(rg_SuiJiIDBiaoQian, rg_SuiJiIDBianJiKuang, rg_JiHuaMingChengBiaoQian, rg_JiHuaMingChengBianJiKuang,
                 rg_QueRenAnNiu, rg_GuanBiAnNiu, rg_TiShiXiaoXiBiaoQian, rg_TiShiXiaoXiBianJiKuang,
                 rg_ZhiXingShiJianBiaoQian, rg_ShengXiaoRiQiKuang, rg_LiJiShengXiaoXuanZeKuang, rg_ZhuangTaiBiaoQian,
                 rg_XianChengChi)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_RenWuJiHua
