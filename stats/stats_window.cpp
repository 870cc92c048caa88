/*
 * Lists the report templates found in the Report folder beside the program, loads the chosen one
 * into a report object, and shows the data gathered for a date range in the report viewer. Layout
 * binds Created to rg_ChuShiHuaBaoBiao, which makes the first report object and fills the combo
 * and rg_MuBanLuJingLieBiao from one listing, so combo item i and path i always match. Each new
 * selection replaces the report object and loads the template at that index. The query button
 * builds a Task from the template name and two request dates and gathers the data synchronously
 * through rg_FaSong. The print button previews whatever report object is current.
 */
#include "stats/stats_window.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "shell/api/api.h"
#include "shell/boxes.h"
#include "shell/pictures.h"
#include "shell/settings.h"

namespace rg_com_ShuJuTongJi {

namespace {

// Compares the last four bytes without regard to case, so "A.GRF" gives the tail ".GRF", lowered
// to ".grf", and matches; names shorter than four bytes never match. The lambda takes unsigned
// char so bytes of multi-byte names reach std::tolower as non-negative values, as it requires.
bool EndsWithGrf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".grf";
}

// "%Y-%m-%d" writes ten characters plus the terminator, which fits the 16-byte buffer. localtime_r
// fills a local struct instead of shared static storage.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

}  // namespace

// The error_code overloads keep a missing or unreadable folder from throwing: the loop ends at the
// first error and returns the names found so far, sorted.
std::vector<std::string> rg_LieChuMuBan(const std::string& folder) {
  std::vector<std::string> names;
  // An empty folder text, as an unknown program folder produces, yields no names without touching
  // the file system.
  if (folder.empty()) return names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    // An entry whose type cannot be read is skipped; it does not end the listing.
    if (!it->is_regular_file(type_ec) || type_ec) continue;
    std::string name = it->path().filename().string();
    if (EndsWithGrf(name)) names.push_back(std::move(name));
  }
  // Sorting makes the combo order independent of the order the directory returns its entries.
  std::sort(names.begin(), names.end());
  return names;
}

rg_ChuangKou_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi() {
  SetBorderStyle(1);
  SetIcon();
  SetTitle("信息统计");
  // The default post wraps rg_FaSongQingQiu in a std::function, so a test can replace rg_FaSong
  // before querying.
  rg_FaSong = [](const std::string& body) { return rg_FaSongQingQiu(body); };
}

void rg_ChuangKou_ShuJuTongJi::Layout() {
  Created.BindMethod<&rg_ChuangKou_ShuJuTongJi::rg_ChuShiHuaBaoBiao>(this, target_.get());

  // The loading box stays hidden until a query starts. Coordinates given with a parent box are
  // relative to that box.
  rg_JiaZaiTiShiKuang.SetLineStyle(3);
  Place(rg_JiaZaiTiShiKuang, 255, 260, 344, 48);  // 101
  rg_JiaZaiTiShiKuang.SetVisible(false);
  rg_JiaZaiTiShiBiaoQian.SetText("正在加载报表请耐心等待...");
  rg_JiaZaiTiShiBiaoQian.SetTextColor(plat::ui::Rgb(255, 0, 0));
  rg_JiaZaiTiShiBiaoQian.SetAlignment(plat::ui::Label::kCentre);
  Place(rg_JiaZaiTiShiBiaoQian, 36, 11, 280, 28, &rg_JiaZaiTiShiKuang);  // 102

  rg_GongJuLanKuang.SetLineStyle(3);
  Place(rg_GongJuLanKuang, 7, 5, 884, 40);  // 103
  rg_LeiXingBiaoQian.SetText("报表类型:");
  Place(rg_LeiXingBiaoQian, 4, 11, 60, 16, &rg_GongJuLanKuang);  // 104
  rg_BaoBiaoLeiXingZuHeKuang.SetCueText("请选择报表类型");
  Place(rg_BaoBiaoLeiXingZuHeKuang, 65, 11, 195, 16, &rg_GongJuLanKuang);  // 105
  rg_BaoBiaoLeiXingZuHeKuang.SelectionChanged.BindMethod<&rg_ChuangKou_ShuJuTongJi::rg_XuanZeMuBan>(this,
                                                                                                    target_.get());
  rg_QiShiBiaoQian.SetText("起始时间:");
  Place(rg_QiShiBiaoQian, 271, 11, 60, 16, &rg_GongJuLanKuang);  // 106
  // Every showing starts at the current date, whatever an earlier showing chose.
  const std::string today = Today();
  rg_QiShiRiQiKuang.SetDate(today);
  Place(rg_QiShiRiQiKuang, 339, 11, 120, 16, &rg_GongJuLanKuang);  // 107
  rg_JieShuRiQiKuang.SetDate(today);
  Place(rg_JieShuRiQiKuang, 532, 11, 120, 16, &rg_GongJuLanKuang);  // 108
  rg_JieShuBiaoQian.SetText("结束时间:");
  Place(rg_JieShuBiaoQian, 464, 11, 60, 16, &rg_GongJuLanKuang);  // 109

  rg_ChaXunAnNiu.SetText("查 询");
  rg_ChaXunAnNiu.SetToolTip("查询报表");
  rg_ChaXunAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(0, 136, 255), plat::ui::Rgb(0, 128, 192)));
  Place(rg_ChaXunAnNiu, 666, 9, 52, 23, &rg_GongJuLanKuang);  // 110
  rg_DaYinAnNiu.SetText("打 印");
  rg_DaYinAnNiu.SetToolTip("打印");
  rg_DaYinAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(96, 96, 96), plat::ui::Rgb(0, 0, 0)));
  Place(rg_DaYinAnNiu, 726, 9, 52, 23, &rg_GongJuLanKuang);  // 111
  // Both buttons share one handler, which tells them apart by sender.
  for (plat::ui::SuperButton* b : {&rg_ChaXunAnNiu, &rg_DaYinAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_ShuJuTongJi::rg_ChuLiTongJiAnNiu>(this, target_.get());
  }

  Place(rg_BaoBiaoChaKanQi, 7, 51, 884, 592);  // 112
  rg_BaoBiaoChaKanQi.SetBorderStyle(1);
}

// This runs when the window is created, so the print button has a report object even before any
// template is chosen.
int32_t rg_ChuangKou_ShuJuTongJi::rg_ChuShiHuaBaoBiao(plat::Object*) {
  rg_BaoBiaoDuiXiang = std::make_shared<report::ReportObject>();
  rg_JiaZaiMuBanLieBiao();
  return 0;
}

void rg_ChuangKou_ShuJuTongJi::rg_JiaZaiMuBanLieBiao() {
  const std::string program = rg_QuYunXingMuLu();
  // With no program folder the folder stays empty, rg_LieChuMuBan returns nothing, and the combo
  // ends up cleared.
  const std::string folder = program.empty() ? std::string() : program + "Report";
  // One listing feeds both the combo and the paths, so item i is always path i.
  const std::vector<std::string> names = rg_LieChuMuBan(folder);
  // Clearing first keeps a second load from appending duplicates and breaking the index match with
  // the combo.
  rg_MuBanLuJingLieBiao.clear();
  for (const std::string& name : names) rg_MuBanLuJingLieBiao.push_back(folder + "/" + name);
  rg_BaoBiaoLeiXingZuHeKuang.rg_QingKongXiangMu();
  for (const std::string& name : names) rg_BaoBiaoLeiXingZuHeKuang.rg_TianJiaXiangMu(name, 0);
}

int32_t rg_ChuangKou_ShuJuTongJi::rg_XuanZeMuBan(plat::Object* sender) {
  if (sender != &rg_BaoBiaoLeiXingZuHeKuang) return 0;
  // A fresh object is made even when the index is invalid, so clearing the selection leaves an
  // empty report rather than the previous template.
  rg_BaoBiaoDuiXiang = std::make_shared<report::ReportObject>();
  const int32_t i = rg_BaoBiaoLeiXingZuHeKuang.rg_QuXuanZhongXiang();
  // A negative index means nothing is selected.
  if (i < 0 || static_cast<size_t>(i) >= rg_MuBanLuJingLieBiao.size()) return 0;
  rg_DangQianMuBanLuJing = rg_MuBanLuJingLieBiao[static_cast<size_t>(i)];
  rg_BaoBiaoDuiXiang->LoadFromFile(rg_DangQianMuBanLuJing);
  return 0;
}

int32_t rg_ChuangKou_ShuJuTongJi::rg_ChuLiTongJiAnNiu(plat::Object* sender) {
  if (sender == &rg_ChaXunAnNiu) {
    // The selection is checked only when the combo's native control exists. Otherwise a prompt is
    // shown and no request is made.
    if (!rg_BaoBiaoLeiXingZuHeKuang.HasNative() || rg_BaoBiaoLeiXingZuHeKuang.rg_QuXuanZhongXiang() < 0) {
      rg_XinXiKuang("请选择报表类型", 0, brenvo::kTipCaption);
      return 0;
    }
    // A running viewer is stopped before new data is gathered.
    if (rg_BaoBiaoChaKanQi.Running()) rg_BaoBiaoChaKanQi.Stop();
    rg_JiaZaiTiShiKuang.SetVisible(true);
    Task task;
    // The combo holds the bare file name, not the path. The report kind is chosen from a marker
    // inside that name.
    task.rg_WenBen3 = rg_BaoBiaoLeiXingZuHeKuang.rg_QuXiangMuWenBen(rg_BaoBiaoLeiXingZuHeKuang.rg_QuXuanZhongXiang());
    // Each "yyyy-MM-dd" date becomes the same text followed by one blank, the form the requests
    // take.
    task.rg_WenBen4 = rg_QingQiuRiQiWenBen(rg_QiShiRiQiKuang.Date());
    task.rg_WenBen5 = rg_QingQiuRiQiWenBen(rg_JieShuRiQiKuang.Date());
    // The call is synchronous: every request is posted before it returns, and it hides the loading
    // box on both outcomes.
    rg_ShengChengBaoBiaoShuJu(task);
  } else if (sender == &rg_DaYinAnNiu) {
    // After Created there is always a report object; the check covers a click that comes before
    // it.
    if (rg_BaoBiaoDuiXiang) rg_BaoBiaoDuiXiang->PrintPreview(true);
  }
  return 0;
}

void rg_ChuangKou_ShuJuTongJi::rg_ShengChengBaoBiaoShuJu(const Task& task) {
  const rg_BaoBiaoShuJuJieGuo data =
      rg_ShengChengBaoBiaoWenBen(task.rg_WenBen3, task.rg_WenBen4, task.rg_WenBen5, rg_FaSong);
  // A failed gathering stops the report before the recordset is touched.
  if (!data.ok) {
    // The viewer keeps the table it drew; the box says which request failed.
    rg_JiaZaiTiShiKuang.SetVisible(false);
    rg_XinXiKuang(data.message, 0, brenvo::kTipCaption);
    return;
  }
  if (rg_BaoBiaoDuiXiang) {
    // The data text fills the detail grid's recordset before the report is handed to the viewer,
    // so the viewer starts with the new rows.
    rg_BaoBiaoDuiXiang->DetailGrid().Recordset().LoadData(data.text);
    rg_BaoBiaoChaKanQi.SetReport(rg_BaoBiaoDuiXiang);
  }
  rg_BaoBiaoChaKanQi.Start();
  rg_JiaZaiTiShiKuang.SetVisible(false);
}

}  // namespace rg_com_ShuJuTongJi
