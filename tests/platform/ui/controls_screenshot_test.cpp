/*
 * Fills every list control of a ControlsWindow with sample rows, nodes and parts, selects an entry
 * in each, and saves a picture of the window as controls.png in the build folder. The only
 * automatic checks are that the grab succeeds and that the file is larger than 1000 bytes. The
 * picture itself is judged by eye.
 */
#include <filesystem>
#include <string>

#include "tests/platform/ui/controls_window.h"
#include "tests/support/driver.h"

namespace {

using controls_test::ControlsWindow;

class ControlsScreenshot : public brenvo::test::GuiTest {};

// Writes controls.png into the build folder, to be looked at by eye.
TEST_F(ControlsScreenshot, ListTreeComboAndStatusBarWithChineseTexts) {
  ControlsWindow w;
  // Six status parts of five fields each: width, style, icon, text, tip. Widths 80, 120, 110, 120,
  // 110 give right edges 80, 200, 310, 430, 540, and the last width -1 reaches the bar's end. The
  // second part names icon 1.
  w.status_text =
      "80\n0\n-1\n登录名：\n\n120\n0\n1\n张三\n操作员姓名\n110\n0\n-1\n登陆账号：\n\n120\n0\n-1\n13800138000\n\n"
      "110\n0\n-1\n账户类型：\n\n-1\n0\n-1\n超级管理员\n\n";
  ASSERT_EQ(w.CreateModeless(), 1);
  const char* groups[] = {"默认分组(12)", "销售一部(8)", "销售二部(5)", "客服中心(20)"};
  for (int g = 0; g < 4; ++g) {
    // Top-level nodes pass -1 as parent. The returned index lets the second group take two
    // children.
    int node = w.tree.rg_TianJiaJieDian(-1, groups[g], 0, g);
    if (g == 1) {
      w.tree.rg_TianJiaJieDian(node, "华东组(3)", 0, 10);
      w.tree.rg_TianJiaJieDian(node, "华南组(5)", 0, 11);
    }
  }
  // Expanded after every node exists, so the second group's children show.
  w.tree.ExpandAll();
  w.tree.SelectNode(1);
  const char* names[] = {"张三", "李四", "王五", "赵六", "孙七"};
  for (int r = 0; r < 5; ++r) {
    // Each row starts empty, and its six cells, one per column of kOperatorColumns, are filled one
    // by one.
    int row = w.list.rg_TianJiaHang("");
    w.list.rg_ZhiDanYuanGeWenBen(row, 0, std::to_string(r + 1));
    w.list.rg_ZhiDanYuanGeWenBen(row, 1, names[r]);
    w.list.rg_ZhiDanYuanGeWenBen(row, 2, "1380013800" + std::to_string(r));
    w.list.rg_ZhiDanYuanGeWenBen(row, 3, "******");
    w.list.rg_ZhiDanYuanGeWenBen(row, 4, r == 0 ? "超级管理员" : "普通管理员");
    w.list.rg_ZhiDanYuanGeWenBen(row, 5, "2026-12-0" + std::to_string(r + 1) + " 09:30:00");
  }
  w.list.SelectRow(2);
  w.combo.rg_ZhiXuanZhongXiang(1);
  for (const char* n : {"张三", "李四", "王五"}) w.checks.rg_TianJiaXuanXiang(n, 0);
  w.checks.rg_ZhiGouXuan(1, 1);
  w.date.SetDate("2026-12-14");
  w.status.rg_ZhiFenQuTuBiao(1);
  // Lets posted events and pending paints run before the grab.
  brenvo::test::ProcessEvents();
  const std::string path = std::string(BRENVO_BUILD_DIR) + "/controls.png";
  ASSERT_TRUE(brenvo::test::GrabToPng(w, path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  brenvo::test::ClickCloseBox(w);
}

}  // namespace
