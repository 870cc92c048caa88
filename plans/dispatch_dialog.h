#pragma once
// The dispatch dialog: plans with their staff counts, number categories with
// their free counts, and the staff of the chosen plan with a quantity each;
// "立即派发" checks the demand and runs the dispatch, one request per staff row,
// on the dialog's pool.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/window.h"
#include "shell/job.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_RenWuJiHua {

class rg_ChuangKou_PaFaHaoMa : public plat::Generated<rg_ChuangKou_PaFaHaoMa, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_RenWuJiHua::rg_ChuangKou_PaFaHaoMa";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  // One staff row of a run, as it stood at the click.
  struct RunRow {
    std::string uid, name, quantity;
  };
  // What a run sends: the rows, the plan and the category, taken at the click.
  struct RunOrder {
    std::vector<RunRow> rows;
    std::string plan, category;
  };
  // How a run ended: the rows the server accepted and the names of those it did not.
  struct RunOutcome {
    int32_t succeeded = 0;
    std::vector<std::string> failed;
  };

  rg_ChuangKou_PaFaHaoMa();
  ~rg_ChuangKou_PaFaHaoMa() override;
  int DesignWidth() const override { return 881; }
  int DesignHeight() const override { return 631; }
  void Layout() override;

  // Created: pool, then the plan list and the category list.
  int32_t rg_PaFaChuShiHua(plat::Object* sender);
  // Destroying: loads and a run in progress stop.
  int32_t rg_PaFaXiaoHui(plat::Object* sender);
  // The pool's task handler (worker).
  int32_t rg_PaFaRenWuChuLi(plat::Object* sender, Task* task);
  void rg_ShuaXinJiHuaLieBiao();
  void rg_ShuaXinFenLeiLieBiao();
  // The two list loads (worker).
  void rg_JiaZaiJiHuaLieBiao(const Task& task);
  void rg_JiaZaiFenLeiLieBiao(const Task& task);
  // Free numbers of a category, count text (empty when the query failed).
  static std::string rg_HuoQuKongXianHaoMaShu(const std::string& tid);
  // Numbers dispatched to a staff member in a plan, count text.
  static std::string rg_HuoQuYiPaFaShu(const std::string& uid, const std::string& kid);
  // Fills the staff list with the staff of plan kid (UI thread).
  void rg_JiaZaiPaFaRenYuan(int32_t kid);
  // SelectionChanged of both lists.
  int32_t rg_PaFaXuanZeBianHua(plat::Object* sender);
  // Clicked of "设置".
  int32_t rg_SheZhiPaFaShuLiang(plat::Object* sender);
  // Clicked of the super buttons.
  int32_t rg_PaFaDanJi(plat::Object* sender);
  // The checks, the question and the start of the run (UI thread).
  void rg_PaFaJianCha();
  // The run (worker): the order taken at the click.
  void rg_ZhiXingPaFa(brenvo::JobRun& run, const RunOrder& order);

  // The final message of a run.
  static std::string RunReport(const RunOutcome& outcome);
  // The demand of the rows: the sum of their quantities, each read as its leading
  // integer (blanks and a sign allowed); negative ones count as 0.
  int64_t Demand() const;

  // UI thread: the plan list and category list have filled in this showing;
  // a run is going on.
  bool PlansLoaded() const { return plans_loaded_; }
  bool CategoriesLoaded() const { return categories_loaded_; }
  bool Running() const { return dispatching_.Running(); }

  plat::ui::ShapeBox rg_DengDaiKuang;
  plat::ui::Label rg_DengDaiBiaoQian;
  plat::ui::GroupBox rg_ZongKuang;
  plat::ui::GroupBox rg_RenYuanKuang;
  plat::ui::ReportList rg_RenYuanLieBiao;
  plat::ui::SuperButton rg_YiChuRenYuanAnNiu;
  plat::ui::ShapeBox rg_TongJiKuang;
  plat::ui::SuperButton rg_LiJiPaFaAnNiu;
  plat::ui::Label rg_KuHaoMaShuBiaoQian;
  plat::ui::Label rg_KuHaoMaShu;
  plat::ui::Label rg_RenShuBiaoQian;
  plat::ui::Label rg_RenShu;
  plat::ui::Label rg_XuQiuHaoMaBiaoQian;
  plat::ui::Label rg_XuQiuHaoMa;
  plat::ui::ShapeBox rg_ShuLiangKuang;
  plat::ui::Label rg_PaFaShuLiangBiaoQian;
  plat::ui::EditBox rg_PaFaShuLiangKuang;
  plat::ui::PushButton rg_SheZhiAnNiu;
  plat::ui::GroupBox rg_FenLeiKuang;
  plat::ui::CheckListBox rg_FenLeiLieBiao;
  plat::ui::GroupBox rg_JiHuaKuang;
  plat::ui::CheckListBox rg_JiHuaLieBiao;
  plat::ui::SuperButton rg_ShuaXinAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;
  plat::ui::GroupBox rg_LiuChengKuang;
  plat::ui::EditBox rg_LiuChengKuangWenBen;

 private:
  // The id of the item selected now, when it is one.
  static std::optional<int32_t> SelectedId(const plat::ui::CheckListBox& list,
                                           const std::vector<std::optional<int32_t>>& ids);
  void LoadList(const Task& task, bool plans);
  // Enables or disables what must not change during a run.
  void SetRunControls(bool enabled);

  // UI thread only.
  std::vector<std::optional<int32_t>> plan_ids_;      // by item index
  std::vector<std::optional<int32_t>> category_ids_;  // by item index
  std::optional<int32_t> rows_plan_;                  // the plan the staff rows belong to
  bool plans_loaded_ = false;
  bool categories_loaded_ = false;
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;
  // The chosen plan's kid and category's tid as decimal text (UI thread).
  std::string rg_PaFaJiHuaID;
  std::string rg_PaFaFenLeiID;

 private:
  brenvo::Job dispatching_{brenvo::Job::kStopAtClosing};  // after the pool

 public:
  BRENVO_MEMBERS(rg_DengDaiKuang, rg_DengDaiBiaoQian, rg_ZongKuang, rg_RenYuanKuang, rg_RenYuanLieBiao,
                 rg_YiChuRenYuanAnNiu, rg_TongJiKuang, rg_LiJiPaFaAnNiu, rg_KuHaoMaShuBiaoQian, rg_KuHaoMaShu,
                 rg_RenShuBiaoQian, rg_RenShu, rg_XuQiuHaoMaBiaoQian, rg_XuQiuHaoMa, rg_ShuLiangKuang,
                 rg_PaFaShuLiangBiaoQian, rg_PaFaShuLiangKuang, rg_SheZhiAnNiu, rg_FenLeiKuang, rg_FenLeiLieBiao,
                 rg_JiHuaKuang, rg_JiHuaLieBiao, rg_ShuaXinAnNiu, rg_GuanBiAnNiu, rg_LiuChengKuang,
                 rg_LiuChengKuangWenBen, rg_XianChengChi, rg_PaFaJiHuaID, rg_PaFaFenLeiID)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_RenWuJiHua
