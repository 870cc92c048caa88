/*
 * Lays out and drives the main window: a header band, a navigation band whose buttons switch among
 * three pages placed in one content frame, and a status bar showing the logged-in operator. On
 * Created it sets the title, shows the staff page and fills status parts 1, 3, 5 and 7 from
 * rg_DengLuXinXi. A menu command either replays a page action, by clicking the navigation button
 * and then the page button found by its caption, or opens an owned dialog, clears the number
 * library, or goes back to the login window.
 */
#include "app/main_window.h"

#include <string>

#include "app/startup.h"
#include "platform/ui/click.h"
#include "shell/api/globals.h"
#include "shell/pictures.h"

namespace rg_com_RuanJianZhuChuangKou {

namespace {

// Width, style, icon, text and tip of each part.
const char kStatusParts[] =
    "80\n0\n-1\n登录名：\n\n"
    "120\n0\n-1\n\n\n"
    "110\n0\n-1\n登陆账号：\n\n"
    "120\n0\n-1\n\n\n"
    "110\n0\n-1\n账户类型：\n\n"
    "120\n0\n-1\n\n\n"
    "110\n0\n-1\n最近登录：\n\n"
    "160\n0\n-1\n\n账户最后一次登陆的时间\n"
    "5000\n0\n-1\n\n";

// A page command: the navigation button to click, then the page's button.
struct PageCommand {
  // The menu command id that triggers this entry.
  int32_t id;
  int page;  // 0 staff, 1 number library, 2 task plans
  // The exact caption rg_ZhaoYeMianAnNiu searches for on the chosen page.
  const char* button;
};
// Searched linearly before the switch in rg_ChuLiCaiDanMingLing, so an id listed here never
// reaches the switch.
constexpr PageCommand kPageCommands[] = {
    {20004, 0, "新增分组"}, {20005, 0, "删除分组"}, {20006, 0, "新增人员"}, {20007, 0, "删除人员"},
    {20008, 0, "修改档案"}, {20009, 0, "人员调动"}, {20011, 1, "新增分类"}, {20012, 1, "删除分类"},
    {20029, 1, "导入号码"}, {20030, 1, "删除号码"}, {20031, 1, "分类移动"}, {20032, 1, "清空号码"},
    {20014, 2, "新增计划"}, {20015, 2, "删除计划"}, {20016, 2, "修改计划"}, {20017, 2, "安排人员"},
    {20018, 2, "移除人员"}, {20019, 2, "派发号码"},
};

}  // namespace

// Returns the first child of page that is a SuperButton with exactly this caption, or null when
// there is none; the caller then only switches pages.
plat::ui::SuperButton* rg_ZhaoYeMianAnNiu(plat::ui::LayoutContainer& page, const char* caption) {
  for (plat::ui::Control* c : page.Children()) {
    if (auto* b = dynamic_cast<plat::ui::SuperButton*>(c); b != nullptr && b->Text() == caption) return b;
  }
  return nullptr;
}

rg_ChuangKou_ZhuChuangKou::rg_ChuangKou_ZhuChuangKou() {
  SetBorderStyle(2);
  SetIcon();
}

void rg_ChuangKou_ZhuChuangKou::Layout() {
  Created.BindMethod<&rg_ChuangKou_ZhuChuangKou::rg_XianShiZhuYe>(this, target_.get());
  MenuCommand.BindMethod<&rg_ChuangKou_ZhuChuangKou::rg_ChuLiCaiDanMingLing>(this, target_.get());

  rg_TouBuKuang.SetFillColor(brenvo::kHeaderBlue);
  Place(rg_TouBuKuang, 0, 0, 876, 100);  // 101
  rg_BiaoZhiTuPian.SetImage(brenvo::ResourcePicture(501));
  rg_BiaoZhiTuPian.SetMode(plat::ui::PictureBox::kFitCentred);
  Place(rg_BiaoZhiTuPian, 21, 23, 46, 46, &rg_TouBuKuang);  // 102
  rg_BiaoTiBiaoQian.SetText("Quorin呼叫号码分配系统 V1.0.0");
  rg_BiaoTiBiaoQian.SetTextColor(plat::ui::Rgb(192, 192, 192));
  rg_BiaoTiBiaoQian.SetBackColor(brenvo::kHeaderBlue);
  rg_BiaoTiBiaoQian.SetFont("微软雅黑, 18, 0, 0, 0, 0, 0");
  Place(rg_BiaoTiBiaoQian, 77, 34, 356, 32, &rg_TouBuKuang);  // 103

  rg_ZhuangTaiLan.SetPartsText(kStatusParts);
  rg_ZhuangTaiLan.SetDockBottom(true);
  Place(rg_ZhuangTaiLan, 3, 655, 873, 19);  // 104

  Place(rg_DaoHangKuang, 0, 100, 876, 71);  // 105
  brenvo::SetUpToolButton(rg_RenYuanGuanLiAnNiu, "人员管理", "呼叫业务员管理", 505);
  Place(rg_RenYuanGuanLiAnNiu, 6, 1, 90, 35, &rg_DaoHangKuang);  // 106
  rg_WeiZhiBiaoJi.SetFillColor(plat::ui::Rgb(0, 185, 0));
  rg_WeiZhiBiaoJi.SetLineStyle(0);
  Place(rg_WeiZhiBiaoJi, 2, 48, 8, 8, &rg_DaoHangKuang);  // 107
  brenvo::SetUpToolButton(rg_RenWuJiHuaAnNiu, "任务计划", "呼叫的任务计划", 506);
  Place(rg_RenWuJiHuaAnNiu, 188, 1, 90, 35, &rg_DaoHangKuang);  // 108
  brenvo::SetUpToolButton(rg_HaoMaKuAnNiu, "号码库", "未分配的号码库资源", 507);
  Place(rg_HaoMaKuAnNiu, 97, 1, 90, 35, &rg_DaoHangKuang);  // 109
  brenvo::SetUpToolButton(rg_XinXiTongJiAnNiu, "信息统计", "信息统计,显示呼叫详情", 508);
  Place(rg_XinXiTongJiAnNiu, 279, 1, 90, 35, &rg_DaoHangKuang);  // 110
  rg_DangQianWeiZhiBiaoQian.SetTextColor(plat::ui::Rgb(255, 0, 0));
  Place(rg_DangQianWeiZhiBiaoQian, 22, 47, 345, 13, &rg_DaoHangKuang);  // 111
  rg_DaoHangBiaoJi.SetFillColor(plat::ui::Rgb(208, 104, 0));
  rg_DaoHangBiaoJi.SetLineStyle(0);
  Place(rg_DaoHangBiaoJi, 2, 1, 3, 35, &rg_DaoHangKuang);  // 112

  rg_YeMianKuangJia.SetLineStyle(3);
  rg_YeMianKuangJia.SetLineColor(plat::ui::Rgb(0, 136, 255));
  Place(rg_YeMianKuangJia, 0, 172, 876, 480);  // 113

  // The pages start hidden at every creation.
  rg_HaoMaKuYeMian.SetVisible(false);
  rg_RenYuanGuanLiYeMian.SetVisible(false);
  rg_RenWuJiHuaYeMian.SetVisible(false);
  Place(rg_HaoMaKuYeMian, 7, 12, 124, 88, &rg_YeMianKuangJia);          // 114
  Place(rg_RenYuanGuanLiYeMian, 167, 20, 172, 80, &rg_YeMianKuangJia);  // 115
  Place(rg_RenWuJiHuaYeMian, 355, 8, 168, 100, &rg_YeMianKuangJia);     // 116

  // All four buttons share rg_QieHuanYeMian, which tells them apart by the sender.
  for (plat::ui::SuperButton* b :
       {&rg_RenYuanGuanLiAnNiu, &rg_RenWuJiHuaAnNiu, &rg_HaoMaKuAnNiu, &rg_XinXiTongJiAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_ZhuChuangKou::rg_QieHuanYeMian>(this, target_.get());
  }
}

// The status text parts are the odd indexes that follow the label parts in kStatusParts. A types
// value other than "0" or "1" leaves part 5 empty.
int32_t rg_ChuangKou_ZhuChuangKou::rg_XianShiZhuYe(plat::Object*) {
  SetTitle(rg_RuanJianMingCheng.Get() + " - " + "主页");
  rg_QieHuanYeMian(&rg_RenYuanGuanLiAnNiu);
  rg_ZhuangTaiLan.rg_ZhiFenQuWenBen(1, rg_DengLuXinXi.names.Get());
  rg_ZhuangTaiLan.rg_ZhiFenQuWenBen(3, rg_DengLuXinXi.phone.Get());
  rg_ZhuangTaiLan.rg_ZhiFenQuWenBen(7, rg_DengLuXinXi.logintime.Get());
  const std::string types = rg_DengLuXinXi.types.Get();
  if (types == "0") {
    rg_ZhuangTaiLan.rg_ZhiFenQuWenBen(5, "超级管理员");
  } else if (types == "1") {
    rg_ZhuangTaiLan.rg_ZhiFenQuWenBen(5, "普通管理员");
  }
  return 0;
}

// Each page button shows its own page, hides the other two and updates the location label. The
// statistics button opens a modal dialog and leaves the page and label unchanged; unknown senders
// do nothing.
int32_t rg_ChuangKou_ZhuChuangKou::rg_QieHuanYeMian(plat::Object* sender) {
  const std::string prefix = "当前位置 -> 主页 -> 【 ";
  if (sender == &rg_RenYuanGuanLiAnNiu) {
    rg_DangQianWeiZhiBiaoQian.SetText(prefix + rg_RenYuanGuanLiAnNiu.Text() + " 】");
    rg_RenYuanGuanLiYeMian.SetVisible(true);
    rg_HaoMaKuYeMian.SetVisible(false);
    rg_RenWuJiHuaYeMian.SetVisible(false);
  } else if (sender == &rg_HaoMaKuAnNiu) {
    rg_DangQianWeiZhiBiaoQian.SetText(prefix + rg_HaoMaKuAnNiu.Text() + " 】");
    rg_HaoMaKuYeMian.SetVisible(true);
    rg_RenYuanGuanLiYeMian.SetVisible(false);
    rg_RenWuJiHuaYeMian.SetVisible(false);
  } else if (sender == &rg_RenWuJiHuaAnNiu) {
    rg_DangQianWeiZhiBiaoQian.SetText("当前位置 -> 主页 ->【 " + rg_RenWuJiHuaAnNiu.Text() + " 】");
    rg_RenWuJiHuaYeMian.SetVisible(true);
    rg_HaoMaKuYeMian.SetVisible(false);
    rg_RenYuanGuanLiYeMian.SetVisible(false);
  } else if (sender == &rg_XinXiTongJiAnNiu) {
    if (auto* program = rg_QiDongDuiXiang.load()) program->rg_TongJiChuangKou.ShowModal();
  }
  return 0;
}

int32_t rg_ChuangKou_ZhuChuangKou::rg_ChuLiCaiDanMingLing(plat::Object*, int32_t command_id) {
  // For example, 20029 has page 1: the number library button is clicked, then the page's "导入号码"
  // button if it is found.
  for (const PageCommand& c : kPageCommands) {
    if (c.id != command_id) continue;
    plat::ui::SuperButton* navigation = c.page == 0   ? &rg_RenYuanGuanLiAnNiu
                                        : c.page == 1 ? &rg_HaoMaKuAnNiu
                                                      : &rg_RenWuJiHuaAnNiu;
    plat::ui::LayoutContainer* page = c.page == 0   ? static_cast<plat::ui::LayoutContainer*>(&rg_RenYuanGuanLiYeMian)
                                      : c.page == 1 ? static_cast<plat::ui::LayoutContainer*>(&rg_HaoMaKuYeMian)
                                                    : static_cast<plat::ui::LayoutContainer*>(&rg_RenWuJiHuaYeMian);
    // The navigation click comes first so the page is shown before its button is clicked.
    plat::ui::rg_ChuFaDanJi(*navigation);
    if (plat::ui::SuperButton* button = rg_ZhaoYeMianAnNiu(*page, c.button)) plat::ui::rg_ChuFaDanJi(*button);
    return 0;
  }
  switch (command_id) {
    case 20001:
      // Commands 20001 to 20003 pass 0, 1 and 2 to rg_QingKongHaoMa.
      rg_HaoMaKuYeMian.rg_QingKongHaoMa(0);
      break;
    case 20002:
      rg_HaoMaKuYeMian.rg_QingKongHaoMa(1);
      break;
    case 20003:
      rg_HaoMaKuYeMian.rg_QingKongHaoMa(2);
      break;
    case 20021:
      rg_TongJiChuangKou.ShowModal();
      break;
    case 20023:
      rg_GuanYuChuangKou.ShowModal();
      break;
    case 20024:
      rg_CaoZuoYuanChuangKou.ShowModal();
      break;
    case 65535:
      rg_ZhangHuXinXiChuangKou.ShowModal();
      break;
    case 30001:
      // The close runs after this handler; by then the login window is the
      // main window, so closing this one does not end the program.
      Close();
      // This is the main window's own login-window member, created without a menu argument.
      rg_DengLuChuangKou.CreateAsMainWindow();
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace rg_com_RuanJianZhuChuangKou
