#pragma once
// The remove-staff-group dialog: the plans with their group counts in a tree,
// the groups of the chosen plan in a list; "移除分组" deletes the selected
// group's link to that plan.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_RenWuJiHua {

class rg_ChuangKou_YiChuRenYuanFenZu : public plat::Generated<rg_ChuangKou_YiChuRenYuanFenZu, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_RenWuJiHua::rg_ChuangKou_YiChuRenYuanFenZu";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ChuangKou_YiChuRenYuanFenZu();
  ~rg_ChuangKou_YiChuRenYuanFenZu() override;
  int DesignWidth() const override { return 642; }
  int DesignHeight() const override { return 412; }
  void Layout() override;

  // Created: starts the pool and loads the plan tree.
  int32_t rg_YiChuChuShiHua(plat::Object* sender);
  // Destroying: a load still running fills nothing.
  int32_t rg_YiChuXiaoHui(plat::Object* sender);
  // The pool's task handler (worker).
  int32_t rg_YiChuRenWuChuLi(plat::Object* sender, Task* task);
  // Queue the tree load, and the group list load of plan kid.
  void rg_ShuaXinJiHuaShu();
  void rg_ShuaXinJiHuaFenZu(int32_t kid);
  // The two loads (worker).
  void rg_JiaZaiJiHuaShu(const Task& task);
  void rg_JiaZaiJiHuaFenZu(const Task& task);
  // The number of staff groups linked to a plan: count text, empty when the query failed.
  static std::string rg_HuoQuJiHuaFenZuShu(const std::string& kid);
  // SelectionChanged of the tree; CurrentRowChanged of the list; Clicked of the buttons.
  int32_t rg_XuanZeJiHua(plat::Object* sender, int32_t how);
  int32_t rg_XuanZeFenZu(plat::Object* sender);
  int32_t rg_YiChuDanJi(plat::Object* sender);
  // Deletes the link of group hid to plan kid (UI thread).
  void rg_ShanChuJiHuaFenZu(int32_t kid, int32_t hid);

  // The plan whose groups the list shows (UI thread); none before a list load.
  std::optional<int32_t> ListedPlan() const { return listed_plan_; }
  // The tree has loaded in this showing (UI thread).
  bool TreeLoaded() const { return tree_loaded_; }

  plat::ui::Label rg_JiHuaBiaoQian;
  plat::ui::ReportList rg_FenZuLieBiao;
  plat::ui::Label rg_FenZuBiaoQian;
  plat::ui::SuperButton rg_YiChuAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;
  plat::ui::SuperButton rg_ShuaXinAnNiu;
  plat::ui::TreeView rg_JiHuaShu;

 private:
  // UI thread only.
  std::vector<std::optional<int32_t>> plan_ids_;  // by node index
  std::optional<int32_t> listed_plan_;
  bool tree_loaded_ = false;
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;
  int32_t rg_YiChuJiHuaID = 0;
  int32_t rg_YiChuFenZuID = -1;

  BRENVO_MEMBERS(rg_JiHuaBiaoQian, rg_FenZuLieBiao, rg_FenZuBiaoQian, rg_YiChuAnNiu, rg_GuanBiAnNiu, rg_ShuaXinAnNiu,
                 rg_JiHuaShu, rg_XianChengChi, rg_YiChuJiHuaID, rg_YiChuFenZuID)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_RenWuJiHua
