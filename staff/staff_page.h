#pragma once
// The staff page: staff groups on the left, the staff of the selected group on
// the right, and the tool strips with the page's buttons above them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/page_routines.h"
#include "shell/pool.h"
#include "staff/add_group_dialog.h"
#include "staff/announce_window.h"
#include "staff/move_dialog.h"
#include "staff/staff_dialogs.h"

namespace rg_com_ZuJianBuJuLei {

// What the password column shows for every staff member.
inline constexpr const char kPasswordMask[] = "******";

class rg_ZuJianBuJu_RenYuanGuanLi : public plat::Generated<rg_ZuJianBuJu_RenYuanGuanLi, plat::ui::Page>,
                                    public rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::ReloadingPage {
 public:
  static constexpr const char kClassName[] = "rg_com_ZuJianBuJuLei::rg_ZuJianBuJu_RenYuanGuanLi";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;
  // Load lists of the page (the tree is ReloadingPage::kTreeList).
  static constexpr int kStaffList = 1;

  rg_ZuJianBuJu_RenYuanGuanLi();
  ~rg_ZuJianBuJu_RenYuanGuanLi() override;
  int DesignWidth() const override { return 916; }
  int DesignHeight() const override { return 470; }
  void Layout() override;

  // ReloadingPage
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi& PagePool() override { return rg_XianChengChi; }
  brenvo::Loads& PageLoads() override { return loads_; }
  plat::ui::Page& PageControl() override { return *this; }

  // Created and Shown of the page.
  int32_t rg_QiDongXianChengChi(plat::Object* sender);
  int32_t rg_YeMianChuShiHua(plat::Object* sender);
  // GotFocus of the page, its frames and its dialogs: reloads what a dialog changed.
  int32_t rg_JianChaShuaXin(plat::Object* sender);
  // The pool's task handler (worker thread): kind 0 the tree, kind 1 the list.
  int32_t rg_ChuLiRenWu(plat::Object* sender, Task* task);
  // Clicked of every super button of the page.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  int32_t rg_XuanZeFenZu(plat::Object* sender, int32_t how);
  int32_t rg_JiLuXuanZhongRenYuan(plat::Object* sender);

  // Queues a reload of the staff list of group, with a search text when not empty.
  int32_t rg_ShuaXinRenYuanLieBiao(int32_t group, const std::string& search = std::string());
  void rg_JiaZaiFenZuShu(const Task& task);
  void rg_JiaZaiRenYuanLieBiao(const Task& task);
  void rg_ShanChuFenZu(const std::string& hid);
  void rg_ShanChuRenYuan(const std::string& uid);

  // The head-count the last tree load read for node (-1: unknown).
  int32_t NodeCount(int32_t node) const;

 private:
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;
  plat::ui::SuperButton rg_XinZengFenZuAnNiu;
  plat::ui::SuperButton rg_ShanChuFenZuAnNiu;
  plat::ui::SuperButton rg_XinZengRenYuanAnNiu;
  plat::ui::SuperButton rg_ShanChuRenYuanAnNiu;
  plat::ui::SuperButton rg_RenYuanDiaoDongAnNiu;
  plat::ui::SuperButton rg_XiuGaiDangAnAnNiu;
  rg_ChuangKou_XinZengFenLei rg_XinZengFenLeiChuangKou;
  rg_ChuangKou_XinZengRenYuan rg_XinZengRenYuanChuangKou;
  rg_ChuangKou_XiuGaiRenYuan rg_XiuGaiRenYuanChuangKou;
  rg_ChuangKou_RenYuanDiaoDong rg_RenYuanDiaoDongChuangKou;
  rg_com_FaBuXiaoXi::rg_ChuangKou_FaBuXiaoXi rg_FaBuXiaoXiChuangKou;
  plat::ui::ShapeBox rg_BeiJingKuang;
  plat::ui::ShapeBox rg_FenZuGongJuKuang;
  plat::ui::ShapeBox rg_RenYuanGongJuKuang;
  plat::ui::EditBox rg_SouSuoBianJiKuang;
  plat::ui::SuperButton rg_SouSuoAnNiu;
  plat::ui::SuperButton rg_FaBuGongGaoAnNiu;
  plat::ui::TreeView rg_FenZuShuXingKuang;
  plat::ui::ReportList rg_RenYuanLieBiaoKuang;
  plat::ui::SuperButton rg_ShuaXinAnNiu;
  plat::ui::ShapeBox rg_KongBaiKuang;

 private:
  // Head-count of each tree node as the last tree load parsed it (UI thread).
  std::vector<int32_t> counts_;
  bool filling_tree_ = false;

 public:
  BRENVO_MEMBERS(rg_XinZengFenLeiChuangKou, rg_XinZengRenYuanChuangKou, rg_XiuGaiRenYuanChuangKou,
                 rg_RenYuanDiaoDongChuangKou, rg_FaBuXiaoXiChuangKou, rg_XianChengChi, rg_BeiJingKuang,
                 rg_FenZuGongJuKuang, rg_XinZengFenZuAnNiu, rg_ShanChuFenZuAnNiu, rg_RenYuanGongJuKuang,
                 rg_XinZengRenYuanAnNiu, rg_ShanChuRenYuanAnNiu, rg_SouSuoBianJiKuang, rg_SouSuoAnNiu,
                 rg_RenYuanDiaoDongAnNiu, rg_XiuGaiDangAnAnNiu, rg_FaBuGongGaoAnNiu, rg_FenZuShuXingKuang,
                 rg_RenYuanLieBiaoKuang, rg_ShuaXinAnNiu, rg_KongBaiKuang)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_ZuJianBuJuLei
