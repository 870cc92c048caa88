#pragma once
// The task-plan page: plans and their staff on the left, the numbers dispatched
// to the selected staff member on the right, with the page's tool strips.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plans/assign_group_dialog.h"
#include "plans/dispatch_dialog.h"
#include "plans/edit_plan_dialog.h"
#include "plans/new_plan_dialog.h"
#include "plans/remove_group_dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/page_routines.h"
#include "shell/pool.h"

namespace rg_com_RenWuJiHua {

// The text shown for a dispatched number's call status.
std::string rg_HuJiaoZhuangTaiWenBen(const std::string& status);

class rg_ZuJianBuJu_RenWuJiHua : public plat::Generated<rg_ZuJianBuJu_RenWuJiHua, plat::ui::Page>,
                                 public rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::ReloadingPage {
 public:
  static constexpr const char kClassName[] = "rg_com_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  // What the page knows of each node of the tree, by pre-order index.
  struct Node {
    bool plan = false;                // a plan (top level) or a staff member (its child)
    std::optional<int32_t> value;     // the plan's kid or the member's uid; none when not an id
    std::optional<int32_t> plan_kid;  // the kid of the node's plan
    std::string plan_label;           // the plan's name and staff count, "names(count)"
  };

  rg_ZuJianBuJu_RenWuJiHua();
  ~rg_ZuJianBuJu_RenWuJiHua() override;
  int DesignWidth() const override { return 916; }
  int DesignHeight() const override { return 470; }
  void Layout() override;

  // ReloadingPage: the tree is task kind 0.
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi& PagePool() override { return rg_XianChengChi; }
  brenvo::Loads& PageLoads() override { return loads_; }
  plat::ui::Page& PageControl() override { return *this; }

  // Created: fits the page and starts the pool.
  int32_t rg_JiHuaYeChuangJian(plat::Object* sender);
  // Shown: reloads the tree.
  int32_t rg_JiHuaYeXianShi(plat::Object* sender);
  // The pool's task handler (worker).
  int32_t rg_JiHuaYeRenWuChuLi(plat::Object* sender, Task* task);
  // SelectionChanged of the tree.
  int32_t rg_XuanZeJiHuaJieDian(plat::Object* sender, int32_t how);
  // Clicked of the image buttons.
  int32_t rg_JiHuaYeAnNiuDanJi(plat::Object* sender);
  // GotFocus of the page, its frames and its dialogs: reloads the tree once
  // after a dialog changed plans.
  int32_t rg_JianChaJiHuaShuaXin(plat::Object* sender);
  // Clicked of the paging buttons.
  int32_t rg_PaiFaHaoMaFanYe(plat::Object* sender);
  // ContentChanged of the page-number edit.
  int32_t rg_YeMaShuRuBianHua(plat::Object* sender);
  // CharInput of the page-number edit: digits and "-" only.
  int32_t rg_YeMaZiFuGuoLv(plat::Object* sender, int32_t character);

  // Queues a reload of the tree.
  void rg_ShuaXinJiHuaRenYuanShu();
  // Worker side of the tree reload.
  void rg_JiaZaiJiHuaRenYuanShu(const Task& task);
  // Queues one page of the numbers of staff member uid in plan kid.
  void rg_ChaXunPaiFaHaoMaYe(int32_t page, int32_t uid, int32_t kid);
  // Worker side of a numbers page.
  void rg_JiaZaiPaiFaHaoMa(const Task& task);
  // Deletes a plan with its staff links and dispatched numbers (UI thread).
  void rg_ShanChuRenWuJiHua(int32_t kid);

  // The node records of the current tree (UI thread).
  const std::vector<Node>& Nodes() const { return nodes_; }

  rg_ChuangKou_XinZengRenWuJiHua rg_XinZengJiHuaChuangKou;
  rg_ChuangKou_XiuGaiRenWuJiHua rg_XiuGaiJiHuaChuangKou;
  rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua rg_AnPaiRenYuanChuangKou;
  rg_ChuangKou_YiChuRenYuanFenZu rg_YiChuRenYuanChuangKou;
  rg_ChuangKou_PaFaHaoMa rg_PaFaHaoMaChuangKou;

 private:
  // The node selected now, null when none.
  const Node* SelectedNode() const;
  // Message boxes owned by the main window.
  static void Tell(const std::string& text);

  // UI thread only.
  std::vector<Node> nodes_;
  // Staff member and plan of the load that filled the numbers list; none before one did.
  std::optional<int32_t> list_uid_;
  std::optional<int32_t> list_kid_;
  bool setting_page_text_ = false;
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;

  plat::ui::ShapeBox rg_BeiJingKuang;
  plat::ui::ShapeBox rg_JiHuaGongJuKuang;
  plat::ui::SuperButton rg_XinZengJiHuaAnNiu;
  plat::ui::SuperButton rg_ShanChuJiHuaAnNiu;
  plat::ui::SuperButton rg_XiuGaiJiHuaAnNiu;
  plat::ui::ShapeBox rg_RenYuanGongJuKuang;
  plat::ui::SuperButton rg_AnPaiRenYuanAnNiu;
  plat::ui::SuperButton rg_PaiFaHaoMaAnNiu;
  plat::ui::SuperButton rg_YiChuRenYuanAnNiu;
  plat::ui::TreeView rg_JiHuaShu;
  plat::ui::ReportList rg_HaoMaLieBiao;
  plat::ui::SuperButton rg_ShuaXinAnNiu;
  plat::ui::ShapeBox rg_FenYeKuang;
  plat::ui::PushButton rg_ShangYiYeAnNiu;
  plat::ui::PushButton rg_WeiYeAnNiu;
  plat::ui::PushButton rg_XiaYiYeAnNiu;
  plat::ui::PushButton rg_TiaoZhuanAnNiu;
  plat::ui::EditBox rg_YeMaBianJiKuang;
  plat::ui::PushButton rg_ShouYeAnNiu;
  plat::ui::Label rg_YeMaBiaoQian;

  BRENVO_MEMBERS(rg_XinZengJiHuaChuangKou, rg_XiuGaiJiHuaChuangKou, rg_AnPaiRenYuanChuangKou, rg_YiChuRenYuanChuangKou,
                 rg_PaFaHaoMaChuangKou, rg_XianChengChi, rg_BeiJingKuang, rg_JiHuaGongJuKuang, rg_XinZengJiHuaAnNiu,
                 rg_ShanChuJiHuaAnNiu, rg_XiuGaiJiHuaAnNiu, rg_RenYuanGongJuKuang, rg_AnPaiRenYuanAnNiu,
                 rg_PaiFaHaoMaAnNiu, rg_YiChuRenYuanAnNiu, rg_JiHuaShu, rg_HaoMaLieBiao, rg_ShuaXinAnNiu, rg_FenYeKuang,
                 rg_ShangYiYeAnNiu, rg_WeiYeAnNiu, rg_XiaYiYeAnNiu, rg_TiaoZhuanAnNiu, rg_YeMaBianJiKuang,
                 rg_ShouYeAnNiu, rg_YeMaBiaoQian)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_RenWuJiHua
