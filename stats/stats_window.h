#pragma once
// The statistics window: plan-progress reports for a date range, listed from
// the templates in the folder Report beside the program and shown in the
// report viewer; "打 印" opens the print preview.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/report_object.h"
#include "platform/report/viewer.h"
#include "platform/ui/combo.h"
#include "platform/ui/controls.h"
#include "platform/ui/datebox.h"
#include "platform/ui/window.h"
#include "shell/pool.h"
#include "stats/report_data.h"

namespace rg_com_ShuJuTongJi {

// The report templates of a folder: regular files whose names end in ".grf"
// (any case), sorted by the bytes of their names. Empty when the folder is
// missing or cannot be read.
std::vector<std::string> rg_LieChuMuBan(const std::string& folder);

class rg_ChuangKou_ShuJuTongJi : public plat::Generated<rg_ChuangKou_ShuJuTongJi, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ChuangKou_ShuJuTongJi();
  int DesignWidth() const override { return 895; }
  int DesignHeight() const override { return 650; }
  void Layout() override;

  // Created: a fresh report object and the template list.
  int32_t rg_ChuShiHuaBaoBiao(plat::Object* sender);
  // Fills the combo and the path list from one listing of the template folder.
  void rg_JiaZaiMuBanLieBiao();
  // SelectionChanged of the combo: a fresh report object with the chosen template.
  int32_t rg_XuanZeMuBan(plat::Object* sender);
  // Clicked of "查 询" and "打 印".
  int32_t rg_ChuLiTongJiAnNiu(plat::Object* sender);
  // Gathers the report data for the record's template name (rg_WenBen3) and
  // dates (rg_WenBen4, rg_WenBen5) and hands it to the report object and viewer.
  void rg_ShengChengBaoBiaoShuJu(const Task& task);

  plat::ui::ShapeBox rg_JiaZaiTiShiKuang;
  plat::ui::Label rg_JiaZaiTiShiBiaoQian;
  plat::ui::ShapeBox rg_GongJuLanKuang;
  plat::ui::Label rg_LeiXingBiaoQian;
  plat::ui::ComboBox rg_BaoBiaoLeiXingZuHeKuang;
  plat::ui::Label rg_QiShiBiaoQian;
  plat::ui::DateBox rg_QiShiRiQiKuang;
  plat::ui::DateBox rg_JieShuRiQiKuang;
  plat::ui::Label rg_JieShuBiaoQian;
  plat::ui::SuperButton rg_ChaXunAnNiu;
  plat::ui::SuperButton rg_DaYinAnNiu;
  report::ReportViewer rg_BaoBiaoChaKanQi;
  std::shared_ptr<report::ReportObject> rg_BaoBiaoDuiXiang;
  std::vector<std::string> rg_MuBanLuJingLieBiao;  // full paths, index-aligned with the combo items
  std::string rg_DangQianMuBanLuJing;

  // Posts the query's requests (rg_FaSongQingQiu unless a test puts another).
  rg_FaSongHanShu rg_FaSong;

  BRENVO_MEMBERS(rg_JiaZaiTiShiKuang, rg_JiaZaiTiShiBiaoQian, rg_GongJuLanKuang, rg_LeiXingBiaoQian,
                 rg_BaoBiaoLeiXingZuHeKuang, rg_QiShiBiaoQian, rg_QiShiRiQiKuang, rg_JieShuRiQiKuang, rg_JieShuBiaoQian,
                 rg_ChaXunAnNiu, rg_DaYinAnNiu, rg_BaoBiaoChaKanQi, rg_BaoBiaoDuiXiang, rg_MuBanLuJingLieBiao,
                 rg_DangQianMuBanLuJing)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_ShuJuTongJi
