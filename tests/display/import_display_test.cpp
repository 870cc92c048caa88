// The import dialog on a real display: a file is chosen in the file dialog as a
// user does; what its read changed or left out shows in a box before the import,
// and a workbook damaged part way cannot be imported.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/display/display_helpers.h"
#include "tests/platform/sheet/big_book.h"

namespace brenvo::test {
namespace {

// The status label's text once a chosen file has been read, expected while the read's notes box is
// still up.
constexpr const char kReadDone[] = "分析内容已完成，等待号码入库...";

// OpenImport and Choose take the User and run inside RunAsUser; Book writes its workbook from the
// test's own thread before that starts.
class ImportOnScreen : public DisplayTest {
 protected:
  using Main = rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou;
  using Dialog = rg_com_HaoMaKuBuJuLei::rg_ChuangKou_DaoRuHaoMaDuiHuaKuang;

  // The number page with category chosen, its import dialog open and active.
  static void OpenImport(User& u, Main& main, const std::string& category) {
    auto& page = main.rg_HaoMaKuYeMian;
    ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu));
    // The "(" ends the prefix where the node's count begins, so only the category itself matches
    // and not a longer name that starts with it.
    ASSERT_GE(ClickNodeStarting(u, page.rg_FenLeiShu, category + "("), 0);
    ASSERT_TRUE(u.Click(page.rg_DaoRuHaoMaAnNiu));
    ASSERT_TRUE(u.WaitForActive(page.rg_DaoRuChuangKou));
  }
  // "选择文件", then the file typed into the file dialog.
  static void Choose(User& u, Dialog& d, const std::string& path) {
    ASSERT_TRUE(u.Click(d.rg_DaoRuXuanZeAnNiu));
    ASSERT_TRUE(u.ChooseFile(path)) << "the file dialog did not take " << path;
  }
  // EXPECT rather than ASSERT: a failed write still hands back the path, and the test then fails
  // where the dialog reads it.
  std::string Book(const std::string& name, const sheet_test::RowTexts& rows) {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(sheet_test::WriteTextBook(path, rows));
    return path;
  }
};

TEST_F(ImportOnScreen, EveryNoteOfAReadShowsInOneBoxAndTheImportStillGoesThrough) {
  auto& main = LogInByHand();
  auto& d = main.rg_HaoMaKuYeMian.rg_DaoRuChuangKou;
  // "&" in a name, a character code page 936 lacks, and data below an empty row.
  const std::string path = Book(
      "notes.xlsx",
      {{"13900000001", "A&B"}, {"13900000002", "刘䶮"}, {"13900000003", "张三"}, {"", ""}, {"13900000005", "below"}});
  // The third row is the last one read; the empty fourth stops the read, so the fifth row is left
  // out.
  RunAsUser([&](User& u) {
    OpenImport(u, main, "待回访");
    Choose(u, d, path);
    const std::string notes = u.WaitForBox("号码");
    EXPECT_EQ(notes,
              "1个号码含&、|或_,已换成空格。\n"
              "1个号码含无法保存的生僻字或符号,入库时将换成?。\n"
              "第4行为空,其下第5行起的内容未读取,请删去空行后重新选择文件。");
    EXPECT_EQ(u.ActiveBoxCaption(), "友情提醒");
    EXPECT_EQ(u.Look([&] { return d.rg_DaoRuZhuangTaiBiaoQian.Text(); }), kReadDone);
    Shot(u, "notes");
    ASSERT_TRUE(u.AnswerBox());
    ASSERT_TRUE(u.WaitForActive(d));
    // Three valid numbers: the three rows above the empty row.
    EXPECT_EQ(u.Look([&] { return d.rg_DaoRuYouXiaoShuXianShi.Text(); }), "3");

    ASSERT_TRUE(u.WaitFor([&] { return d.rg_LiJiRuKuAnNiu.Enabled(); }));
    ASSERT_TRUE(u.Click(d.rg_LiJiRuKuAnNiu));
    ASSERT_EQ(u.WaitForBox("是否确认"), "是否确认将号码导入库？");
    ASSERT_TRUE(u.AnswerBox());
    EXPECT_TRUE(u.WaitFor([&] { return d.rg_DaoRuZhuangTaiBiaoQian.Text().rfind("所有数据导入完成！", 0) == 0; }))
        << u.Look([&] { return d.rg_DaoRuZhuangTaiBiaoQian.Text(); });
    EXPECT_TRUE(u.WaitForNoBox());
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
  // What the server must hold: "&" has become a space, and the character code page 936 lacks has
  // become "?".
  const struct {
    const char* phone;
    const char* name;
  } stored[] = {{"13900000001", "A B"}, {"13900000002", "刘?"}, {"13900000003", "张三"}};
  for (const auto& s : stored) {
    const api::Node rows = ServerRows("t_numberlist", std::string("phone=\"") + s.phone + "\"");
    ASSERT_EQ(rows.Count(), 1) << s.phone;
    EXPECT_EQ(rows.Element(0).Member("names").Text(), s.name);
  }
  // The row below the empty row never reached the server.
  EXPECT_EQ(ServerRows("t_numberlist", "phone=\"13900000005\"").Count(), 0);
}

TEST_F(ImportOnScreen, AWorkbookDamagedPartWayIsRefusedAndNothingOfItCanBeImported) {
  auto& main = LogInByHand();
  auto& d = main.rg_HaoMaKuYeMian.rg_DaoRuChuangKou;
  const std::string plain = Book("plain.xlsx", {{"13900000001", "张三"}, {"13900000002", "李四"}});
  // The damaged workbooks beside it, where the user keeps them.
  for (const char* name : {"cut.xlsx", "short.xls"}) {
    std::filesystem::copy_file(std::string(BRENVO_SHEET_FIXTURES) + "/" + name, dir_ / name);
  }
  RunAsUser([&](User& u) {
    OpenImport(u, main, "待回访");
    // Each damaged file is chosen after a good read of plain.xlsx, so the refusal has to undo a
    // dialog that was ready to import.
    for (const char* name : {"cut.xlsx", "short.xls"}) {
      SCOPED_TRACE(name);
      Choose(u, d, plain);
      ASSERT_TRUE(u.WaitFor([&] { return d.rg_LiJiRuKuAnNiu.Enabled() && d.rg_DaoRuYouXiaoShuXianShi.Text() == "2"; }));

      Choose(u, d, (dir_ / name).string());
      EXPECT_EQ(u.WaitForBox("EXCEL"), "打开EXCEL失败,请确保是完整的EXCEL文件。\n文件后部已损坏,未能读取。");
      EXPECT_EQ(u.ActiveBoxCaption(), "友情提醒");
      ASSERT_TRUE(u.AnswerBox());
      ASSERT_TRUE(u.WaitForActive(d));
      ASSERT_TRUE(u.WaitFor([&] { return d.rg_DaoRuXuanZeAnNiu.Enabled(); }));
      // All three values are read in one Look so they come from the same moment on the UI thread.
      const auto [rows, valid, import] = u.Look([&] {
        return std::tuple{d.rg_DaoRuHangShuXianShi.Text(), d.rg_DaoRuYouXiaoShuXianShi.Text(),
                          d.rg_LiJiRuKuAnNiu.Enabled()};
      });
      // The counts of the earlier good read stay on screen, but the import button stays disabled.
      EXPECT_EQ(rows, "2");
      EXPECT_EQ(valid, "2");
      EXPECT_FALSE(import);

      // Requests sent before the click are dropped, so any body recorded afterwards came from the
      // click on the disabled button.
      ClearBodies();
      ASSERT_TRUE(u.Click(d.rg_LiJiRuKuAnNiu));
      EXPECT_TRUE(u.WaitForIdleWorkers());
      EXPECT_EQ(u.ActiveBoxText(), "") << "a click on the disabled button asked something";
      EXPECT_TRUE(Bodies().empty()) << "a click on the disabled button sent " << Bodies().front().substr(0, 40);
    }
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
  // plain.xlsx was read in every round but never imported, so none of its numbers is on the
  // server.
  EXPECT_EQ(ServerRows("t_numberlist", "phone=\"13900000001\"").Count(), 0);
}

}  // namespace
}  // namespace brenvo::test
