#pragma once
// The assign-staff-group dialog: the merchant's staff groups and plans, each
// with its staff count, in two drop-down lists; confirming links the chosen
// group to the chosen plan.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/combo.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_RenWuJiHua {

class rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua
    : public plat::Generated<rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_RenWuJiHua::rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua();
  ~rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua() override;
  int DesignWidth() const override { return 440; }
  int DesignHeight() const override { return 337; }
  void Layout() override;

  // Created: title, pool, then the plan and group loads.
  int32_t rg_AnPaiChuShiHua(plat::Object* sender);
  // Destroying: a load still running fills nothing.
  int32_t rg_AnPaiXiaoHui(plat::Object* sender);
  // The pool's task handler (worker).
  int32_t rg_AnPaiRenWuChuLi(plat::Object* sender, Task* task);
  // The two loads (worker).
  void rg_JiaZaiJiHuaXuanXiang(const Task& task);
  void rg_JiaZaiFenZuXuanXiang(const Task& task);
  // SelectionChanged of both lists.
  int32_t rg_AnPaiXuanZeBianHua(plat::Object* sender);
  // Clicked of both buttons.
  int32_t rg_AnPaiDanJi(plat::Object* sender);
  // The number of links that already join plan and group (UI thread); -1 when
  // the count could not be read.
  int32_t rg_ChaXunChongFuAnPai(const std::string& plan, const std::string& group);
  // Inserts the link and tells the answer (UI thread).
  void rg_ChaRuAnPai(const std::string& plan, const std::string& group);

  // True once both lists have filled in this showing (UI thread).
  bool Loaded() const { return plans_loaded_ && groups_loaded_; }

  plat::ui::Label rg_FenZuBiaoQian;
  plat::ui::ComboBox rg_FenZuLieBiao;
  plat::ui::Label rg_JiHuaBiaoQian;
  plat::ui::ComboBox rg_JiHuaLieBiao;
  plat::ui::SuperButton rg_QueRenAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;

 private:
  struct Item {
    std::string text;
    std::optional<int32_t> id;
    int32_t count = -1;  // the parsed staff count, -1 when it could not be read
  };
  // The id of the item selected now, when it is one.
  static std::optional<int32_t> SelectedId(const plat::ui::ComboBox& list, const std::vector<Item>& items);
  void LoadList(const Task& task, bool plans);

  // UI thread only: the items of this showing, by index.
  std::vector<Item> plans_;
  std::vector<Item> groups_;
  bool plans_loaded_ = false;
  bool groups_loaded_ = false;
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;
  // The chosen plan's kid and group's hid as decimal text (UI thread).
  std::string rg_AnPaiJiHuaID;
  std::string rg_AnPaiFenZuID;

  BRENVO_MEMBERS(rg_FenZuBiaoQian, rg_FenZuLieBiao, rg_JiHuaBiaoQian, rg_JiHuaLieBiao, rg_QueRenAnNiu, rg_GuanBiAnNiu,
                 rg_XianChengChi, rg_AnPaiJiHuaID, rg_AnPaiFenZuID)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_RenWuJiHua
