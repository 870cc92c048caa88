// The statistics window against the in-process stand-in server with demo data.

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/native.h"
#include "stats/stats_window.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {
namespace {

namespace fs = std::filesystem;
using rg_com_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi;

// The two template file names that SetUp copies from BRENVO_REPORT_DIR into each test's Report
// folder; the tests find them in the drop-down list by exactly these names.
constexpr const char kPlans[] = "任务计划完成进度统计表.grf";
constexpr const char kGroups[] = "人员分组完成进度统计表.grf";

// Each test starts with a Report folder holding only these two templates and a session logged in
// with the demo account, so a window built in a test lists two templates unless the test adds
// files first.
class StatsWindow : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    // After a fatal failure in the base setup, dir_ may not be usable, and fs::copy_file would
    // throw on a missing source or folder.
    if (HasFatalFailure()) return;
    fs::create_directories(dir_ / "Report");
    for (const char* name : {kPlans, kGroups}) {
      fs::copy_file(fs::path(BRENVO_REPORT_DIR) / name, dir_ / "Report" / name);
    }
    LogInAs(kDemoPhone, kDemoPassword);
  }

  // Scans the combo's item texts for an exact match; the first match wins, and -1 means the name
  // is absent.
  static int32_t IndexOf(rg_ChuangKou_ShuJuTongJi& w, const std::string& name) {
    auto& combo = w.rg_BaoBiaoLeiXingZuHeKuang;
    for (int32_t i = 0; i < combo.ItemCount(); ++i) {
      if (combo.rg_QuXiangMuWenBen(i) == name) return i;
    }
    return -1;
  }
  // Chooses a template as the user does in the drop-down list.
  static void Choose(rg_ChuangKou_ShuJuTongJi& w, const std::string& name) {
    const int32_t i = IndexOf(w, name);
    // A failed ASSERT here returns only from Choose, not from the test, which goes on to its next
    // statement.
    ASSERT_GE(i, 0) << name;
    w.rg_BaoBiaoLeiXingZuHeKuang.rg_ZhiXuanZhongXiang(i);
    // The window's selection handler is called directly, with the combo as sender, after the index
    // is set, as the list would call it on a user's choice. The tests below show that this
    // replaces rg_BaoBiaoDuiXiang and sets rg_DangQianMuBanLuJing.
    w.rg_XuanZeMuBan(&w.rg_BaoBiaoLeiXingZuHeKuang);
  }
  static void Query(rg_ChuangKou_ShuJuTongJi& w) { Click(w.rg_ChaXunAnNiu); }
  // Counts the rows of what the viewer currently shows, not of rg_BaoBiaoDuiXiang, so the count
  // stays the same when a template is chosen but not yet queried.
  static int ShownRows(rg_ChuangKou_ShuJuTongJi& w) {
    return static_cast<int>(w.rg_BaoBiaoChaKanQi.Shown().cells.size());
  }
  // The Qt table drawn inside the viewer's native widget, or null while the viewer has none; it
  // lets the tests compare drawn rows with Shown().
  static QTableWidget* ViewerTable(rg_ChuangKou_ShuJuTongJi& w) {
    QWidget* native = plat::ui::detail::Access::Native(w.rg_BaoBiaoChaKanQi);
    return native == nullptr ? nullptr : native->findChild<QTableWidget*>();
  }
};

// A text file, an upper-case .GRF file and a folder named like a template are added: only files
// ending in .grf or .GRF are listed, and the folder is skipped.
TEST_F(StatsWindow, ListsTemplatesSortedAndOpensWithEverythingAtItsPlace) {
  std::ofstream(dir_ / "Report" / "readme.txt") << "x";
  std::ofstream(dir_ / "Report" / "A.GRF") << "{}";
  fs::create_directories(dir_ / "Report" / "folder.grf");
  rg_ChuangKou_ShuJuTongJi w;
  InsideModal(w, [&] {
    const std::vector<std::string> expected = {"A.GRF", kGroups, kPlans};  // by the bytes of the UTF-8 names
    std::vector<std::string> items;
    for (int32_t i = 0; i < w.rg_BaoBiaoLeiXingZuHeKuang.ItemCount(); ++i) {
      items.push_back(w.rg_BaoBiaoLeiXingZuHeKuang.rg_QuXiangMuWenBen(i));
    }
    EXPECT_EQ(items, expected);
    // The path list runs parallel to the combo items: entry i is the full path of item i, and each
    // entry exists on disk.
    ASSERT_EQ(w.rg_MuBanLuJingLieBiao.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(fs::path(w.rg_MuBanLuJingLieBiao[i]).filename().string(), expected[i]);
      EXPECT_TRUE(fs::exists(w.rg_MuBanLuJingLieBiao[i]));
    }
    // Nothing is chosen when the window opens: no index, no loading prompt, equal start and end
    // dates, and the viewer not running.
    EXPECT_EQ(w.rg_BaoBiaoLeiXingZuHeKuang.rg_QuXuanZhongXiang(), -1);
    EXPECT_FALSE(w.rg_JiaZaiTiShiKuang.Visible());
    EXPECT_EQ(w.rg_QiShiRiQiKuang.Date(), w.rg_JieShuRiQiKuang.Date());
    EXPECT_EQ(w.rg_BaoBiaoChaKanQi.BorderStyle(), 1);
    EXPECT_FALSE(w.rg_BaoBiaoChaKanQi.Running());
    QWidget* viewer = plat::ui::detail::Access::Native(w.rg_BaoBiaoChaKanQi);
    ASSERT_NE(viewer, nullptr);
    // Geometry is checked against the viewer's own width, scaled from an 884-pixel layout. At
    // width 1768, f is 2, so x should be about 14 and height about 1184, within one pixel of
    // rounding.
    const double f = viewer->width() / 884.0;
    EXPECT_NEAR(viewer->x(), 7 * f, 1);
    EXPECT_NEAR(viewer->height(), 592 * f, 1);
    EXPECT_EQ(TextOf(w.rg_ChaXunAnNiu), "查 询");
    EXPECT_EQ(TextOf(w.rg_DaYinAnNiu), "打 印");
  });
}

TEST_F(StatsWindow, QueryWithoutATemplateAsksForOneAndSendsNothing) {
  rg_ChuangKou_ShuJuTongJi w;
  InsideModal(w, [&] {
    // The answer is queued before the click because the box is modal and would otherwise block
    // Query.
    AnswerNextMessageBox(plat::ui::kIdOk);
    Query(w);
    EXPECT_EQ(LastBox().text, "请选择报表类型");
    EXPECT_EQ(LastBox().caption, "友情提示");
    // Without waiting for idle workers, a request started on a worker could arrive after the empty
    // check below.
    WaitForIdleWorkers();
    EXPECT_TRUE(Bodies().empty());
    EXPECT_FALSE(w.rg_JiaZaiTiShiKuang.Visible());
    EXPECT_FALSE(w.rg_BaoBiaoChaKanQi.Running());
  });
}

TEST_F(StatsWindow, QueryShowsTheDemoReportAndTheViewerKeepsItUntilTheNextQuery) {
  rg_ChuangKou_ShuJuTongJi w;
  InsideModal(w, [&] {
    Choose(w, kPlans);
    Query(w);
    // No modal left open means the query raised no box.
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_TRUE(w.rg_BaoBiaoChaKanQi.Running());
    EXPECT_FALSE(w.rg_JiaZaiTiShiKuang.Visible());
    // One row per plan and staff member of the demo merchant, as the builder makes them.
    const auto data = rg_com_ShuJuTongJi::rg_ShengChengBaoBiaoWenBen(kPlans, w.rg_QiShiRiQiKuang.Date() + " ",
                                                                     w.rg_JieShuRiQiKuang.Date() + " ");
    ASSERT_TRUE(data.ok);
    ASSERT_GT(data.rows, 0);
    const int rows = data.rows;
    ASSERT_EQ(ShownRows(w), rows);
    const auto& plans = w.rg_BaoBiaoChaKanQi.Shown();
    EXPECT_EQ(plans.headings.front(), "任务计划");
    // Column 6 holds a rate: for "12.50" (size 5), index 2 is '.', leaving two digits after it.
    const std::string rate = plans.cells[0][6];
    ASSERT_GE(rate.size(), 4u);
    EXPECT_EQ(rate[rate.size() - 3], '.') << rate;  // two decimals
    QTableWidget* table = ViewerTable(w);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), rows);
    EXPECT_EQ(table->item(0, 0)->text().toStdString(), "春季回访计划");

    // Another template replaces the report object; the viewer keeps the old one.
    auto shown = w.rg_BaoBiaoChaKanQi.Report();
    Choose(w, kGroups);
    EXPECT_NE(w.rg_BaoBiaoDuiXiang, shown);
    EXPECT_EQ(w.rg_BaoBiaoChaKanQi.Report(), shown);
    EXPECT_EQ(ShownRows(w), rows);
    EXPECT_EQ(table->item(0, 0)->text().toStdString(), "春季回访计划");
    Query(w);
    EXPECT_EQ(w.rg_BaoBiaoChaKanQi.Report(), w.rg_BaoBiaoDuiXiang);
    EXPECT_EQ(w.rg_BaoBiaoChaKanQi.Shown().headings.front(), "人员分组");
    EXPECT_GT(ShownRows(w), 0);
  });
}

TEST_F(StatsWindow, ARefusedCountStopsTheQueryWithItsBoxAndKeepsTheDrawnTable) {
  rg_ChuangKou_ShuJuTongJi w;
  InsideModal(w, [&] {
    Choose(w, kPlans);
    Query(w);
    const int rows = ShownRows(w);
    ASSERT_GT(rows, 0);
    SetAnswer([](const std::string& body) -> std::optional<std::string> {
      if (body.find("table=tj_renwujihua") != std::string::npos) {
        return std::string(R"({"5001":{"code":"1","msg":"查询条件有误"}})");
      }
      return std::nullopt;
    });
    // Cleared so that the count below covers the second query alone.
    ClearBodies();
    AnswerNextMessageBox(plat::ui::kIdOk);
    Query(w);
    // The box text is a fixed prefix joined with the server's msg field.
    EXPECT_EQ(LastBox().text, "查询号码数量失败：查询条件有误");
    EXPECT_EQ(LastBox().caption, "友情提示");
    // The query stops after the refused request, with three request bodies sent in all.
    EXPECT_EQ(Bodies().size(), 3u);
    EXPECT_FALSE(w.rg_JiaZaiTiShiKuang.Visible());
    EXPECT_FALSE(w.rg_BaoBiaoChaKanQi.Running());
    // The table drawn by the earlier query survives the failed one, in the model and on screen.
    EXPECT_EQ(ShownRows(w), rows);
    EXPECT_EQ(ViewerTable(w)->rowCount(), rows);
  });
}

TEST_F(StatsWindow, UnmarkedTemplateSendsNothingAndStartsTheViewerAndDatesGoAsChosen) {
  // The content is the same as kPlans under another name, so only the file name decides whether
  // requests are sent.
  fs::copy_file(dir_ / "Report" / kPlans, dir_ / "Report" / "月报.grf");
  rg_ChuangKou_ShuJuTongJi w;
  InsideModal(w, [&] {
    Choose(w, "月报.grf");
    Query(w);
    WaitForIdleWorkers();
    EXPECT_TRUE(Bodies().empty());
    EXPECT_TRUE(w.rg_BaoBiaoChaKanQi.Running());
    EXPECT_EQ(ShownRows(w), 0);
    EXPECT_TRUE(ShownModals().empty());

    Choose(w, kPlans);
    // A start date later than the end date is accepted and sent unchanged: the window neither
    // swaps nor rejects the range.
    ASSERT_TRUE(w.rg_QiShiRiQiKuang.SetDate("2026-03-31"));
    ASSERT_TRUE(w.rg_JieShuRiQiKuang.SetDate("2026-03-01"));
    Query(w);
    const auto sent = Bodies();
    // No plan falls in the range, so no further request follows the first.
    ASSERT_EQ(sent.size(), 1u);  // no plan in that range
    EXPECT_NE(sent[0].find("sxtime>=\"2026-03-31%20\" and sxtime<=\"2026-03-01%20\""), std::string::npos) << sent[0];
    EXPECT_TRUE(w.rg_BaoBiaoChaKanQi.Running());
    EXPECT_EQ(ShownRows(w), 0);
  });
}

// A template that does not load (one nested past the parser's limit among
// them) leaves a fresh, empty report object: the next query shows it.
TEST_F(StatsWindow, ATemplateThatDoesNotLoadShowsAnEmptyReportAtTheNextQuery) {
  // Seventy nested brackets, past the parser's nesting limit; the second bad file is an empty JSON
  // object.
  const std::string deep = std::string(70, '[') + "1" + std::string(70, ']');
  const struct {
    std::string name, text;
  } bad[] = {{"任务计划完成进度统计表-深.grf", deep}, {"人员分组完成进度统计表-空.grf", "{}"}};
  for (const auto& b : bad) std::ofstream(dir_ / "Report" / b.name) << b.text;
  rg_ChuangKou_ShuJuTongJi w;
  InsideModal(w, [&] {
    // Each round first restores a filled view with kPlans, so that the empty result after the bad
    // template shows as a change.
    for (const auto& b : bad) {
      Choose(w, kPlans);
      Query(w);
      ASSERT_GT(ShownRows(w), 0);
      ASSERT_FALSE(w.rg_BaoBiaoChaKanQi.Shown().headings.empty());

      Choose(w, b.name);
      // A template that fails to load still leaves a non-null report object, unloaded, and its
      // path is still recorded.
      ASSERT_NE(w.rg_BaoBiaoDuiXiang, nullptr) << b.name;
      EXPECT_FALSE(w.rg_BaoBiaoDuiXiang->Loaded()) << b.name;
      EXPECT_EQ(w.rg_DangQianMuBanLuJing, (dir_ / "Report" / b.name).string());
      ClearBodies();
      Query(w);
      EXPECT_FALSE(Bodies().empty()) << b.name;  // the file name still chooses the report's requests
      EXPECT_EQ(w.rg_BaoBiaoChaKanQi.Report(), w.rg_BaoBiaoDuiXiang) << b.name;
      // The viewer now shows the empty object, with no rows, headings or columns; the earlier
      // table is not kept.
      EXPECT_EQ(ShownRows(w), 0) << b.name;
      EXPECT_TRUE(w.rg_BaoBiaoChaKanQi.Shown().headings.empty()) << b.name;
      QTableWidget* table = ViewerTable(w);
      ASSERT_NE(table, nullptr);
      EXPECT_EQ(table->rowCount(), 0) << b.name;
      EXPECT_EQ(table->columnCount(), 0) << b.name;
      EXPECT_FALSE(w.rg_JiaZaiTiShiKuang.Visible());
    }
  });
}

// The member visitors carry the viewer, the report object with its template
// and rows, the template paths and the chosen path, in member order.
TEST_F(StatsWindow, MemberVisitorsCarryTheReportObjectAndTheTemplatePaths) {
  rg_ChuangKou_ShuJuTongJi w;
  plat::MemoryStream out;
  InsideModal(w, [&] {
    Choose(w, kPlans);
    Query(w);
    ASSERT_GT(ShownRows(w), 0);
    // Written after a query, so the report object holds both its template and rows.
    w.WriteMembers(&out);
  });
  ASSERT_EQ(out.error, 0);
  ASSERT_NE(w.rg_BaoBiaoDuiXiang, nullptr);

  rg_ChuangKou_ShuJuTongJi back;
  plat::MemoryStream in(out.bytes());
  back.ReadMembers(&in);
  ASSERT_EQ(in.error, 0);
  EXPECT_EQ(back.rg_MuBanLuJingLieBiao, w.rg_MuBanLuJingLieBiao);
  EXPECT_EQ(back.rg_MuBanLuJingLieBiao.size(), 2u);
  EXPECT_EQ(back.rg_DangQianMuBanLuJing, (dir_ / "Report" / kPlans).string());
  ASSERT_NE(back.rg_BaoBiaoDuiXiang, nullptr);
  // Reading builds a report object of its own, equal in template and rows to the written one but
  // not the same object.
  EXPECT_NE(back.rg_BaoBiaoDuiXiang, w.rg_BaoBiaoDuiXiang);
  EXPECT_EQ(back.rg_BaoBiaoDuiXiang->TemplateOf(), w.rg_BaoBiaoDuiXiang->TemplateOf());
  EXPECT_EQ(back.rg_BaoBiaoDuiXiang->BuildTable().cells, w.rg_BaoBiaoDuiXiang->BuildTable().cells);
  plat::MemoryStream again;
  back.WriteMembers(&again);
  // Writing what was read gives the same bytes: the round trip is stable.
  EXPECT_EQ(again.bytes(), out.bytes());

  // A cut stream stops with an error and keeps the report object that was held.
  rg_ChuangKou_ShuJuTongJi cut;
  cut.rg_BaoBiaoDuiXiang = std::make_shared<report::ReportObject>();
  const auto held = cut.rg_BaoBiaoDuiXiang;
  plat::MemoryStream part(out.bytes().substr(0, 10));  // inside the template text
  cut.ReadMembers(&part);
  EXPECT_NE(part.error, 0);
  // A failed read leaves the held report object in place.
  EXPECT_EQ(cut.rg_BaoBiaoDuiXiang, held);

  // A window without a report object writes none, and reading that leaves none.
  rg_ChuangKou_ShuJuTongJi empty;
  plat::MemoryStream none;
  empty.WriteMembers(&none);
  plat::MemoryStream none_in(none.bytes());
  // Reading a window written with no report object clears back's object and template list,
  // overwriting what it held.
  back.ReadMembers(&none_in);
  EXPECT_EQ(none_in.error, 0);
  EXPECT_EQ(back.rg_BaoBiaoDuiXiang, nullptr);
  EXPECT_TRUE(back.rg_MuBanLuJingLieBiao.empty());

  // The member-wise copy shares the report object and copies the paths.
  rg_ChuangKou_ShuJuTongJi copy;
  // AssignFrom returns 1 when the copy succeeds.
  ASSERT_EQ(copy.AssignFrom(w), 1);
  EXPECT_EQ(copy.rg_BaoBiaoDuiXiang, w.rg_BaoBiaoDuiXiang);
  EXPECT_EQ(copy.rg_MuBanLuJingLieBiao, w.rg_MuBanLuJingLieBiao);
}

TEST_F(StatsWindow, PrintBeforeAnyQueryOpensAnEmptyPreview) {
  rg_ChuangKou_ShuJuTongJi w;
  InsideModal(w, [&] {
    // Runs twice, once with no template and once with kGroups chosen but not queried; both clicks
    // must open the preview.
    for (bool chosen : {false, true}) {
      if (chosen) Choose(w, kGroups);
      bool seen = false;
      // The watcher is set up before the click: the first lambda finds the preview once it is the
      // active modal widget, and the second checks its title and rejects it so that Click returns.
      RunInsideModalWidget([] { return qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget()); },
                           [&](QWidget* preview) {
                             seen = true;
                             EXPECT_EQ(preview->windowTitle().toStdString(), "打印预览");
                             static_cast<QPrintPreviewDialog*>(preview)->reject();
                           });
      Click(w.rg_DaYinAnNiu);
      EXPECT_TRUE(seen);
    }
    EXPECT_TRUE(w.HasNative());
  });
}

TEST_F(StatsWindow, TheTwoWindowsShareNoReportObjectOrTemplateList) {
  // Start runs the whole program, in which one statistics window is a member of the program and
  // another a member of the main window.
  auto& program = Start();
  auto& first = program.rg_TongJiChuangKou;
  auto& second = program.rg_ZhuChuangKou.rg_TongJiChuangKou;
  std::shared_ptr<report::ReportObject> first_report;
  InsideModal(first, [&] {
    Choose(first, kPlans);
    Query(first);
    first_report = first.rg_BaoBiaoDuiXiang;
  });
  InsideModal(second, [&] {
    // kGroups is removed before only the second window reloads, so the lists diverge: the first
    // window keeps the two entries it read earlier.
    fs::remove(dir_ / "Report" / kGroups);
    second.rg_JiaZaiMuBanLieBiao();
    EXPECT_NE(second.rg_BaoBiaoDuiXiang, first_report);
    EXPECT_EQ(second.rg_MuBanLuJingLieBiao.size(), 1u);
    EXPECT_EQ(first.rg_MuBanLuJingLieBiao.size(), 2u);
    EXPECT_EQ(second.rg_DangQianMuBanLuJing, "");
    EXPECT_FALSE(second.rg_BaoBiaoChaKanQi.Running());
  });
  // After the other window has reloaded, the first still holds its chosen path and report object.
  EXPECT_EQ(first.rg_DangQianMuBanLuJing, (dir_ / "Report" / kPlans).string());
  EXPECT_EQ(first.rg_BaoBiaoDuiXiang, first_report);
}

}  // namespace
}  // namespace brenvo::test
