#pragma once
// The number page: number categories on the left, the numbers of the selected
// category on the right, 50 a page, and the tool strips with the page's buttons.

#include <cstdint>
#include <string>
#include <vector>

#include "numbers/add_category_dialog.h"
#include "numbers/import_dialog.h"
#include "numbers/move_dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "shell/api/calls.h"
#include "shell/load.h"
#include "shell/page_routines.h"
#include "shell/pool.h"

namespace rg_com_HaoMaKuBuJuLei {

// Rows of the number list per page.
inline constexpr int32_t kNumbersPerPage = 50;

class rg_ZuJianBuJu_HaoMaKu : public plat::Generated<rg_ZuJianBuJu_HaoMaKu, plat::ui::Page>,
                              public rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::ReloadingPage {
 public:
  static constexpr const char kClassName[] = "rg_com_HaoMaKuBuJuLei::rg_ZuJianBuJu_HaoMaKu";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ZuJianBuJu_HaoMaKu();
  ~rg_ZuJianBuJu_HaoMaKu() override;
  int DesignWidth() const override { return 916; }
  int DesignHeight() const override { return 470; }
  void Layout() override;

  // ReloadingPage
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi& PagePool() override { return rg_XianChengChi; }
  brenvo::Loads& PageLoads() override { return loads_; }
  plat::ui::Page& PageControl() override { return *this; }

  // ---- shared with the move dialog (any thread) ------------------------------
  // The merchant's categories, newest first.
  static api::Result QueryCategories();
  // The number count of one category as the server gives it; empty when the
  // count request failed.
  static std::string rg_HuoQuFenLeiHaoMaShu(const std::string& tid);

  // ---- loads ---------------------------------------------------------------
  // Queues a reload of the category tree; false when the pool refused it.
  bool rg_ShuaXinFenZuLieBiao();
  // Queues a load of one page (0-based; a negative page loads page 0) of a category.
  void rg_ShuaXinHaoMaLieBiao(int32_t tid, int32_t page);
  // Queues the search of a phone in a category (page 0).
  void rg_SouSuoHaoMa(int32_t tid, const std::string& phone);

  // ---- commands ------------------------------------------------------------
  // Clears numbers of the selected category: 0 the assigned ones, 1 the
  // unassigned ones, 2 all of them.
  void rg_QingKongHaoMa(int32_t mode);
  void rg_QingKongHaoMaQingQiu(int32_t mode, int32_t tid);
  void rg_ShanChuHaoMa(const std::string& bid);
  void rg_ShanChuHaoMaFenLei(int32_t tid);

  // ---- handlers ------------------------------------------------------------
  int32_t rg_QiDongXianChengChi(plat::Object* sender);
  int32_t rg_YeMianChuShiHua(plat::Object* sender);
  int32_t rg_HaoMaKuJiaoDianShuaXin(plat::Object* sender);
  int32_t rg_HaoMaKuRenWuChuLi(plat::Object* sender, Task* task);
  int32_t rg_HaoMaKuDanJi(plat::Object* sender);
  int32_t rg_FanYe(plat::Object* sender);
  int32_t rg_XuanZeHaoMaFenLei(plat::Object* sender, int32_t how);
  int32_t rg_XuanZeHaoMa(plat::Object* sender);
  int32_t rg_YeMaShuRu(plat::Object* sender);
  int32_t rg_YeMaZiFu(plat::Object* sender, int32_t character);

  // The category tid and count of a top-level node as the last tree load
  // read them; count -1 when the count was not a number. False for no node.
  bool NodeCategory(int32_t node, int32_t& tid, int32_t& count) const;

  plat::ui::SuperButton rg_XinZengFenLeiAnNiu;
  plat::ui::SuperButton rg_ShanChuFenLeiAnNiu;
  plat::ui::SuperButton rg_DaoRuHaoMaAnNiu;
  plat::ui::SuperButton rg_ShanChuHaoMaAnNiu;
  plat::ui::SuperButton rg_FenLeiYiDongAnNiu;
  plat::ui::SuperButton rg_QingKongHaoMaAnNiu;
  plat::ui::TreeView rg_FenLeiShu;
  rg_ChuangKou_DaoRuHaoMaDuiHuaKuang rg_DaoRuChuangKou;
  rg_ChuangKou_XinZengHaoMaFenLei rg_XinZengFenLeiChuangKou;
  rg_ChuangKou_HaoMaFenLeiDiaoDong rg_FenLeiDiaoDongChuangKou;
  plat::ui::ShapeBox rg_BeiJingKuang;
  plat::ui::ShapeBox rg_FenLeiGongJuKuang;
  plat::ui::ShapeBox rg_HaoMaGongJuKuang;
  plat::ui::EditBox rg_SouSuoKuang;
  plat::ui::SuperButton rg_SouSuoAnNiu;
  plat::ui::ReportList rg_HaoMaLieBiao;
  plat::ui::SuperButton rg_ShuaXinAnNiu;
  plat::ui::ShapeBox rg_FenYeKuang;
  plat::ui::PushButton rg_ShangYiYeAnNiu;
  plat::ui::PushButton rg_WeiYeAnNiu;
  plat::ui::PushButton rg_XiaYiYeAnNiu;
  plat::ui::PushButton rg_TiaoZhuanAnNiu;
  plat::ui::EditBox rg_YeMaKuang;
  plat::ui::PushButton rg_ShouYeAnNiu;
  plat::ui::Label rg_YeMaBiaoQian;

 private:
  struct NodeInfo {
    int32_t tid = 0;
    int32_t count = -1;
  };
  void LoadTree(const Task& task);
  void LoadNumbers(const Task& task, int32_t tid, const std::string& phone, int32_t page);
  // The selected category node's tid and text; false when no node is selected.
  bool SelectedCategory(int32_t& tid, std::string& text, int32_t* count = nullptr) const;

  std::vector<NodeInfo> nodes_;    // per top-level node of the tree (UI thread)
  bool setting_page_box_ = false;  // the program is writing the page box (UI thread)
  uint32_t list_generation_ = 0;   // generation of the list flag last reloaded for (UI thread)
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;

  BRENVO_MEMBERS(rg_XinZengFenLeiAnNiu, rg_ShanChuFenLeiAnNiu, rg_DaoRuHaoMaAnNiu, rg_ShanChuHaoMaAnNiu,
                 rg_FenLeiYiDongAnNiu, rg_QingKongHaoMaAnNiu, rg_FenLeiShu, rg_DaoRuChuangKou,
                 rg_XinZengFenLeiChuangKou, rg_FenLeiDiaoDongChuangKou, rg_BeiJingKuang, rg_FenLeiGongJuKuang,
                 rg_HaoMaGongJuKuang, rg_SouSuoKuang, rg_SouSuoAnNiu, rg_HaoMaLieBiao, rg_ShuaXinAnNiu, rg_FenYeKuang,
                 rg_ShangYiYeAnNiu, rg_WeiYeAnNiu, rg_XiaYiYeAnNiu, rg_TiaoZhuanAnNiu, rg_YeMaKuang, rg_ShouYeAnNiu,
                 rg_YeMaBiaoQian, rg_XianChengChi)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_HaoMaKuBuJuLei
