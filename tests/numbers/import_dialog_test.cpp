#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "numbers/import_dialog.h"
#include "numbers/import_file.h"
#include "shell/api/api.h"
#include "tests/numbers/numbers_fixture.h"
#include "tests/platform/sheet/big_book.h"
#include "tests/support/environment.h"

namespace brenvo::test {
namespace {

using rg_com_HaoMaKuBuJuLei::rg_ChuangKou_DaoRuHaoMaDuiHuaKuang;

const std::string kFixtures = BRENVO_SHEET_FIXTURES;
constexpr const char kStalled[] = "服务器长时间没有导入进展,已停止查询进度,请稍后查看号码库。";

class ImportDialog : public NumbersTest {
 protected:
  using Dialog = rg_ChuangKou_DaoRuHaoMaDuiHuaKuang;

  // The number page with a category selected, and its import dialog.
  Dialog& Open(const std::string& category = "新客户") {
    Page& p = OpenNumbers();
    page_ = &p;
    SelectNode(category);
    p.rg_DaoRuChuangKou.SetPollInterval(std::chrono::milliseconds(20));
    return p.rg_DaoRuChuangKou;
  }
  void SelectNode(const std::string& category) {
    const std::string tid = TidOf(category);
    page_->rg_FenLeiShu.SelectNode(NodeOf(*page_, category));
    ASSERT_TRUE(WaitUntil([&] { return rg_DangQianHaoMaFenLeiID.Get() == tid; }));
  }
  // Runs steps inside the dialog's showing, opened from the page's import button.
  void InsideDialog(Dialog& d, const std::function<void()>& steps) {
    RunInsideModal(d, [&] {
      steps();
      if (d.HasNative()) ClickCloseBox(d);
    });
    Click(page_->rg_DaoRuHaoMaAnNiu);
    ProcessEvents();
  }
  // Chooses a file with the choose button and waits for the read to end.
  static void Read(Dialog& d, const std::string& path) {
    ChooseNextFile(path);
    Click(d.rg_DaoRuXuanZeAnNiu);
    ASSERT_TRUE(WaitUntil([&] { return !d.Busy() && d.rg_DaoRuXuanZeAnNiu.Enabled(); }));
  }
  static bool ButtonsEnabled(Dialog& d) {
    return d.rg_DaoRuXuanZeAnNiu.Enabled() && d.rg_LiJiRuKuAnNiu.Enabled() && d.rg_DaoRuQingKongAnNiu.Enabled();
  }
  // Clicks "立即入库" and confirms the question.
  static void StartImport(Dialog& d) {
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_LiJiRuKuAnNiu);
  }
  static std::string Status(Dialog& d) { return d.rg_DaoRuZhuangTaiBiaoQian.Text(); }
  // Reads a workbook and imports it against a server whose every progress reply is
  // `reply`; true once the import has ended (a box it shows is answered with OK).
  bool ImportWithProgress(Dialog& d, const std::string& reply) {
    Read(d, Plain());
    SetAnswer([reply](const std::string& body) -> std::optional<std::string> {
      if (body.rfind("type=6002", 0) == 0) return reply;
      return std::nullopt;
    });
    ClearBodies();
    plat::ui::ClearModalRecords();
    StartImport(d);
    AnswerNextMessageBox(plat::ui::kIdOk);
    return WaitUntil([&] { return !d.Busy(); }, std::chrono::seconds(10));
  }
  size_t Polls() const { return BodiesStartingWith("type=6002").size(); }
  // cells.xlsx has an empty row with data below it, which its read tells in a box.
  std::string Cells() const { return kFixtures + "/cells.xlsx"; }
  // A workbook whose read has nothing to tell.
  std::string Plain() {
    const std::string path = (dir_ / "plain.xlsx").string();
    if (!std::filesystem::exists(path)) {
      EXPECT_TRUE(brenvo::sheet_test::WriteTextBook(
          path, {{"号码", "姓名"}, {"13800138000", "张三"}, {"13800138001", "李四"}, {"13800138002", "王五"}}));
    }
    return path;
  }

  Page* page_ = nullptr;
};

TEST_F(ImportDialog, ReadFillsTheListAndCountsAndTellsOfRowsBelowTheGap) {
  Dialog& d = Open();
  InsideDialog(d, [&] {
    EXPECT_EQ(d.Title(), " 号码分类 ->导入号码 ");
    EXPECT_EQ(Status(d), "等待选择文件..");
    EXPECT_EQ(d.rg_DaoRuZhuangTaiTiao.PartText(2), "提示：最大支持单次导入10万个号码资源。");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Read(d, Cells());
    const std::vector<std::string> items = rg_DaoRuHaoMaLieBiao.Get();
    ASSERT_EQ(items.size(), 19u);
    EXPECT_EQ(items[0], "姓名_号码");  // the header row is an item like any other
    EXPECT_EQ(items[1], "张三_13800138000");
    EXPECT_EQ(items[13], "only B_");
    EXPECT_EQ(d.rg_DaoRuHangShuXianShi.Text(), "19");
    EXPECT_EQ(d.rg_DaoRuYouXiaoShuXianShi.Text(), "19");
    EXPECT_EQ(d.rg_DaoRuLuJingKuang.Text(), Cells());
    // Row 20 is empty and row 21 still holds data: the user is told so in a box.
    EXPECT_EQ(Status(d), "分析内容已完成，等待号码入库...");
    EXPECT_TRUE(ButtonsEnabled(d));
    const auto shown = ShownModals();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, plat::ui::ModalKind::kFileDialog);
    EXPECT_EQ(shown[0].text, "excel2010(*.xlsx)|*.xlsx|excel2003(*.xls)|*.xls");
    EXPECT_EQ(shown[1].text, "第20行为空,其下第21行起的内容未读取,请删去空行后重新选择文件。");
    EXPECT_EQ(shown[1].caption, "友情提醒");

    // The .xls twin reads the same way.
    AnswerNextMessageBox(plat::ui::kIdOk);
    Read(d, kFixtures + "/cells.xls");
    EXPECT_EQ(rg_DaoRuHaoMaLieBiao.Get(), items);

    // "清空" empties the list, the path and both counts.
    Click(d.rg_DaoRuQingKongAnNiu);
    EXPECT_TRUE(rg_DaoRuHaoMaLieBiao.Get().empty());
    EXPECT_EQ(d.rg_DaoRuLuJingKuang.Text(), "");
    EXPECT_EQ(d.rg_DaoRuHangShuXianShi.Text(), "0");
    EXPECT_EQ(d.rg_DaoRuYouXiaoShuXianShi.Text(), "0");
    EXPECT_EQ(Status(d), "等待选择号码文件");

    // Not a workbook: the timed box; only the choose button comes back.
    AnswerNextMessageBox(plat::ui::kIdOk);
    Read(d, Cells());
    const std::string bad = (dir_ / "bad.xlsx").string();
    std::ofstream(bad) << "not a workbook";
    AnswerNextMessageBox(plat::ui::kIdOk);
    Read(d, bad);
    EXPECT_EQ(LastBox().text, "打开EXCEL失败,请确保是完整的EXCEL文件。");
    EXPECT_EQ(LastBox().caption, "友情提醒");
    EXPECT_FALSE(d.rg_LiJiRuKuAnNiu.Enabled());
    EXPECT_EQ(rg_DaoRuHaoMaLieBiao.Get().size(), 19u);

    // A cancelled file dialog changes nothing.
    Read(d, "");
    EXPECT_EQ(d.rg_DaoRuLuJingKuang.Text(), bad);
  });
  // The next showing starts afresh, with an empty list.
  InsideDialog(d, [&] {
    EXPECT_EQ(d.rg_DaoRuYouXiaoShuXianShi.Text(), "0");
    EXPECT_EQ(Status(d), "等待选择文件..");
    EXPECT_TRUE(ButtonsEnabled(d));
    EXPECT_TRUE(rg_DaoRuHaoMaLieBiao.Get().empty());
  });
}

TEST_F(ImportDialog, LimitAndQuestionComeBeforeAnyUpload) {
  Dialog& d = Open();
  InsideDialog(d, [&] {
    d.rg_DaoRuYouXiaoShuXianShi.SetText("100000");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_LiJiRuKuAnNiu);
    EXPECT_EQ(LastBox().text, "单个文件最大支持10万个号码导入库！");
    d.rg_DaoRuYouXiaoShuXianShi.SetText("99999");
    AnswerNextMessageBox(plat::ui::kIdCancel);
    Click(d.rg_LiJiRuKuAnNiu);
    EXPECT_EQ(LastBox().text, "是否确认将号码导入库？");
    EXPECT_TRUE(ButtonsEnabled(d));
  });
  WaitForIdleWorkers();
  EXPECT_TRUE(UploadHeaders().empty());
  EXPECT_TRUE(BodiesStartingWith("type=6001").empty());
}

TEST_F(ImportDialog, ImportLandsInTheCategoryOfTheClickAndLeavesNoFile) {
  Dialog& d = Open("新客户");
  const std::string target = TidOf("新客户");
  const std::string other = TidOf("老客户");
  ASSERT_EQ(CountOn("phone=\"13800138000\" and tid=\"" + target + "\""), 0);

  // The import start waits until the page has moved to another category.
  std::mutex m;
  std::condition_variable cv;
  bool moved = false;
  SetAnswer([&](const std::string& body) -> std::optional<std::string> {
    if (body.rfind("type=6001", 0) == 0) {
      std::unique_lock lock(m);
      cv.wait_for(lock, std::chrono::seconds(10), [&] { return moved; });
    }
    return std::nullopt;
  });
  std::vector<std::string> items;
  InsideDialog(d, [&] {
    Read(d, Plain());
    items = rg_DaoRuHaoMaLieBiao.Get();
    ClearBodies();
    StartImport(d);
    EXPECT_FALSE(d.rg_DaoRuXuanZeAnNiu.Enabled());
    ASSERT_TRUE(WaitUntil([&] { return !BodiesStartingWith("type=6001").empty(); }));
    SelectNode("老客户");
    {
      std::lock_guard lock(m);
      moved = true;
    }
    cv.notify_all();
    ASSERT_TRUE(WaitUntil([&] { return !d.Busy(); }, std::chrono::seconds(20)));
    EXPECT_EQ(Status(d).rfind("所有数据导入完成！", 0), 0u) << Status(d);
    EXPECT_TRUE(ButtonsEnabled(d));
  });
  SetAnswer(nullptr);

  // The upload: the file's exact bytes and its two header lines.
  const std::vector<std::string> raw = RawBodies();
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(raw[0], rg_com_HaoMaKuBuJuLei::UploadFileBytes(items));
  const auto headers = UploadHeaders();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0], "fy-type:txt;0\nfy_key:" + Key());
  const std::string key = rg_ShangChuanWenJianHao.Get();
  const auto parts = rg_com_HaoMaKuBuJuLei::SplitFileKey(key);
  ASSERT_TRUE(parts);
  const auto starts = BodiesStartingWith("type=6001");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], "type=6001&userkey=" + parts->first + "&filekey=" + parts->second + "&tid=" + target);
  ASSERT_GE(Polls(), 1u);
  EXPECT_EQ(BodiesStartingWith("type=6002")[0], "type=6002&userkey=" + Key() + "&user_filekey=" + key);

  // The numbers are in the category of the click, not the one shown now.
  EXPECT_EQ(CountOn("phone=\"13800138000\" and names=\"张三\" and tid=\"" + target + "\""), 1);
  EXPECT_EQ(CountOn("phone=\"13800138000\" and tid=\"" + other + "\""), 0);

  // The upload file is gone; its folder is the user's alone.
  const std::filesystem::path folder = dir_ / "txt";
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ImportDialog, ProgressFailuresEndThePollWithAMessage) {
  Dialog& d = Open();
  d.SetStallPolls(3);
  const struct {
    const char* reply;
    const char* box;
    size_t polls;
  } cases[] = {
      // done never moves: the first reply and three more that leave it where it was
      {R"({"6002":{"code":"0","msg":"正在导入","dataoj":{"data_zjd":"1000","data_dqjd":"3"}}})", kStalled, 4},
      {R"({"6002":{"code":"0","msg":"正在导入"}})", "正在导入", 1},
      {R"({"6002":{"code":"1","msg":"导入被中断,已导入0个号码"}})", "导入被中断,已导入0个号码", 1},
      {"", "无法连接服务器，请检查网络后重试", 1},
      // done reaches total: no box, the server's last msg follows the finished text
      {R"({"6002":{"code":"0","msg":"导入完成,成功导入3个号码,无法识别1个","dataoj":{"data_zjd":4,"data_dqjd":4}}})",
       "", 1},
  };
  InsideDialog(d, [&] {
    for (const auto& c : cases) {
      ASSERT_TRUE(ImportWithProgress(d, c.reply)) << c.box;
      if (c.box[0] != '\0') {
        EXPECT_EQ(LastBox().text, c.box);
      } else {
        EXPECT_EQ(LastBox().text, "是否确认将号码导入库？");
        EXPECT_EQ(Status(d), "所有数据导入完成！导入完成,成功导入3个号码,无法识别1个");
        plat::ui::ClearModalAnswers();
      }
      EXPECT_EQ(Polls(), c.polls) << c.box;
      EXPECT_TRUE(ButtonsEnabled(d)) << c.box;
      SetAnswer(nullptr);
    }
  });
}

// The poll ends once at most 100 numbers are left; the server's msg is added only
// when its count has reached the total.
TEST_F(ImportDialog, ProgressEndsWhenAtMostAHundredAreLeft) {
  Dialog& d = Open();
  d.SetStallPolls(2);
  const struct {
    const char* total;
    const char* done;
    std::string status;
    bool stalled;
  } cases[] = {
      {"1000", "900", "所有数据导入完成！", false},
      {"1000", "899", "正在处理这些数据,请耐心等候,1000/899", true},
      {"1000", "1000", "所有数据导入完成！正在导入", false},
      {"150", "-5", "正在处理这些数据,请耐心等候,150/-5", true},
      {"50", "-50", "所有数据导入完成！", false},
      {"50", "-51", "正在处理这些数据,请耐心等候,50/-51", true},
      // At the ends of the 32-bit range (the texts beyond it read as its limits).
      {"2147483647", "2147483547", "所有数据导入完成！", false},
      {"2147483647", "2147483546", "正在处理这些数据,请耐心等候,2147483647/2147483546", true},
      {"99999999999", "99999999999", "所有数据导入完成！正在导入", false},
      {"-2147483648", "-2147483648", "所有数据导入完成！正在导入", false},
      {"-99999999999", "-2147483647", "所有数据导入完成！正在导入", false},
      {"2147483647", "-2147483648", "正在处理这些数据,请耐心等候,2147483647/-2147483648", true},
  };
  InsideDialog(d, [&] {
    for (const auto& c : cases) {
      const std::string label = std::string(c.total) + "/" + c.done;
      const std::string reply = std::string(R"({"6002":{"code":"0","msg":"正在导入","dataoj":{"data_zjd":")") +
                                c.total + R"(","data_dqjd":")" + c.done + R"("}}})";
      ASSERT_TRUE(ImportWithProgress(d, reply)) << label;
      EXPECT_EQ(Status(d), c.status) << label;
      // A count short of the mark is asked for again until it stops moving.
      EXPECT_EQ(Polls(), c.stalled ? 3u : 1u) << label;
      EXPECT_EQ(LastBox().text, c.stalled ? kStalled : "是否确认将号码导入库？") << label;
      EXPECT_TRUE(ButtonsEnabled(d)) << label;
      plat::ui::ClearModalAnswers();
      SetAnswer(nullptr);
    }
  });
}

TEST_F(ImportDialog, ClosingTheDialogStopsThePoll) {
  Dialog& d = Open();
  SetAnswer([](const std::string& body) -> std::optional<std::string> {
    if (body.rfind("type=6002", 0) == 0) {
      return R"({"6002":{"code":"0","msg":"正在导入","dataoj":{"data_zjd":"1000","data_dqjd":"3"}}})";
    }
    return std::nullopt;
  });
  InsideDialog(d, [&] {
    Read(d, Plain());
    plat::ui::ClearModalRecords();
    StartImport(d);
    ASSERT_TRUE(WaitUntil([&] { return Polls() >= 2; }));
  });
  EXPECT_FALSE(d.HasNative());
  ASSERT_TRUE(WaitUntil([&] { return !d.Busy(); }));
  const size_t polls = Polls();
  WaitForIdleWorkers();
  EXPECT_EQ(Polls(), polls);
  // Only the question was shown: no box after the closing.
  EXPECT_EQ(ShownModals().size(), 1u);
}

TEST_F(ImportDialog, ReadTellsOfCharactersTheUploadCannotHold) {
  Dialog& d = Open();
  const std::string path = (dir_ / "names.xlsx").string();
  ASSERT_TRUE(brenvo::sheet_test::WriteTextBook(
      path, {{"13800000001", "刘䶮"}, {"13800000002", "A&B"}, {"13800000003", "笑😀"}, {"13800000004", "张三"}}));
  InsideDialog(d, [&] {
    AnswerNextMessageBox(plat::ui::kIdOk);
    Read(d, path);
    EXPECT_EQ(d.rg_DaoRuYouXiaoShuXianShi.Text(), "4");
    EXPECT_EQ(Status(d), "分析内容已完成，等待号码入库...");
    EXPECT_EQ(LastBox().text, "1个号码含&、|或_,已换成空格。\n2个号码含无法保存的生僻字或符号,入库时将换成?。");
    // Nothing to tell: no box.
    plat::ui::ClearModalRecords();
    Read(d, Plain());
    EXPECT_EQ(ShownModals().size(), 1u);  // the file dialog
    EXPECT_EQ(Status(d), "分析内容已完成，等待号码入库...");
  });
}

// A workbook damaged part way is refused like one that cannot be opened: the counts go
// back to what they showed, and nothing of it can be imported.
TEST_F(ImportDialog, AWorkbookDamagedPartWayIsRefusedWhole) {
  Dialog& d = Open();
  InsideDialog(d, [&] {
    for (const char* name : {"cut.xlsx", "short.xls"}) {
      SCOPED_TRACE(name);
      Read(d, Plain());
      const std::vector<std::string> items = rg_DaoRuHaoMaLieBiao.Get();
      ASSERT_EQ(items.size(), 4u);
      AnswerNextMessageBox(plat::ui::kIdOk);
      Read(d, kFixtures + "/" + name);
      EXPECT_EQ(LastBox().text, "打开EXCEL失败,请确保是完整的EXCEL文件。\n文件后部已损坏,未能读取。");
      EXPECT_EQ(LastBox().caption, "友情提醒");
      EXPECT_EQ(d.rg_DaoRuHangShuXianShi.Text(), "4");
      EXPECT_EQ(d.rg_DaoRuYouXiaoShuXianShi.Text(), "4");
      EXPECT_EQ(rg_DaoRuHaoMaLieBiao.Get(), items);
      EXPECT_EQ(Status(d), "正在获取文件内容。。。 ");
      EXPECT_FALSE(d.rg_LiJiRuKuAnNiu.Enabled());
      EXPECT_FALSE(d.rg_DaoRuQingKongAnNiu.Enabled());
      EXPECT_TRUE(d.rg_DaoRuXuanZeAnNiu.Enabled());
    }
  });
  WaitForIdleWorkers();
  EXPECT_TRUE(UploadHeaders().empty());
}

// The upload is held at the relay until the dialog has closed; it is the one body that
// is no form.
class ImportAfterClosing : public ImportDialog {
 protected:
  static bool IsUpload(const std::string& body) { return body.rfind("type=", 0) != 0; }
  // Answers `refused` (a body's prefix, or "upload") with `reply` once the dialog has
  // closed; the rest goes to the server, the upload once the dialog has closed.
  void HoldUntilClosed(const std::string& refused = "", const std::optional<std::string>& reply = std::nullopt) {
    SetAnswer([this, refused, reply](const std::string& body) -> std::optional<std::string> {
      const bool upload = IsUpload(body);
      if (upload) uploading_ = true;
      if (upload || body.rfind("type=6001", 0) == 0) {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, std::chrono::seconds(20), [&] { return closed_; });
      }
      if (!refused.empty() && (refused == "upload" ? upload : body.rfind(refused, 0) == 0)) return reply;
      return std::nullopt;
    });
  }
  // Reads cells.xlsx, confirms the import and closes the dialog at once.
  void ConfirmAndClose(Dialog& d) {
    InsideDialog(d, [&] {
      Read(d, Plain());
      ClearBodies();
      plat::ui::ClearModalRecords();
      StartImport(d);
      ClickCloseBox(d);
    });
    ASSERT_FALSE(d.HasNative());
  }
  void LetThrough() {
    {
      std::lock_guard lock(m_);
      closed_ = true;
    }
    cv_.notify_all();
  }

  std::mutex m_;
  std::condition_variable cv_;
  bool closed_ = false;
  std::atomic<bool> uploading_{false};
};

TEST_F(ImportAfterClosing, AConfirmedImportIsUploadedAndStartedIntoTheCategoryOfTheQuestion) {
  Dialog& d = Open("新客户");
  const std::string target = TidOf("新客户");
  ASSERT_EQ(CountOn("phone=\"13800138000\" and tid=\"" + target + "\""), 0);
  HoldUntilClosed();
  ConfirmAndClose(d);
  // The dialog closed before the upload's reply came; the page now shows another category.
  ASSERT_TRUE(WaitUntil([&] { return uploading_.load(); }));
  SelectNode("老客户");
  LetThrough();
  ASSERT_TRUE(WaitUntil([&] { return !d.Busy(); }, std::chrono::seconds(20)));
  SetAnswer(nullptr);

  const auto starts = BodiesStartingWith("type=6001");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_NE(starts[0].find("&tid=" + target), std::string::npos) << starts[0];
  EXPECT_TRUE(
      WaitUntil([&] { return CountOn("phone=\"13800138000\" and names=\"张三\" and tid=\"" + target + "\"") == 1; },
                std::chrono::seconds(20)));
  // The progress is not followed once the dialog is gone, and no box comes.
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=6002").empty());
  EXPECT_EQ(ShownModals().size(), 1u);
  EXPECT_EQ(LastBox().text, "是否确认将号码导入库？");
}

TEST_F(ImportAfterClosing, ARefusalAfterClosingIsToldByTheMainWindow) {
  Dialog& d = Open("新客户");
  const struct {
    const char* refused;
    std::optional<std::string> reply;
    const char* box;
  } cases[] = {
      {"upload", R"({"up":{"code":"1","msg":"上传的文件过多"}})", "号码未能导入“新客户”：上传的文件过多"},
      {"upload", R"({"up":{"code":"0","msg":"onlyonekey"}})", "号码未能导入“新客户”：未知错误,请重试!"},
      {"type=6001", R"({"6001":{"code":"1","msg":"号码分类不存在"}})", "号码未能导入“新客户”：号码分类不存在"},
      {"type=6001", "", "号码未能导入“新客户”：无法连接服务器，请检查网络后重试"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    closed_ = false;
    uploading_ = false;
    HoldUntilClosed(c.refused, c.reply);
    ConfirmAndClose(d);
    AnswerNextMessageBox(plat::ui::kIdOk);
    LetThrough();
    ASSERT_TRUE(WaitUntil([&] { return !d.Busy(); }, std::chrono::seconds(20)));
    EXPECT_EQ(LastBox().text, c.box);
    EXPECT_EQ(LastBox().caption, "友情提示");
    WaitForIdleWorkers();
    EXPECT_EQ(ShownModals().size(), 2u);
    EXPECT_TRUE(BodiesStartingWith("type=6002").empty());
    SetAnswer(nullptr);
    plat::ui::ClearModalAnswers();
  }
}

TEST_F(ImportDialog, ImportButtonWantsACategory) {
  Page& p = OpenNumbers();
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_DaoRuHaoMaAnNiu);
  EXPECT_EQ(LastBox().text, "请先选择左侧的号码分类");
  EXPECT_FALSE(p.rg_DaoRuChuangKou.HasNative());
}

// Without a usable folder "txt" beside the program, upload files go to the user's
// cache folder. A relative XDG_CACHE_HOME or HOME counts as unset, so nothing is ever
// made below the folder the program was started from.
TEST(UploadFolder, FallsBackToTheUsersCacheAndIgnoresRelativeFolders) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("brenvo-upload-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "program");
  fs::create_directories(dir / "started-in");
  std::ofstream(dir / "program" / "txt") << "a file where the folder would be";
  settings::OverrideProgramFolder((dir / "program").string());
  const SavedEnvironment saved({"XDG_CACHE_HOME", "HOME"});
  const fs::path before = fs::current_path();
  fs::current_path(dir / "started-in");

  const std::string cache = (dir / "cache").string(), home = (dir / "home").string();
  struct Case {
    const char *cache, *home;
    std::string folder;
  };
  const Case cases[] = {
      {cache.c_str(), home.c_str(), cache + "/brenvo/txt/"},
      {"cache", home.c_str(), home + "/.cache/brenvo/txt/"},
      {nullptr, "home", ""},
      {"cache", "home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cache ? c.cache : "(unset)") + " " + c.home);
    SavedEnvironment::Put("XDG_CACHE_HOME", c.cache);
    SavedEnvironment::Put("HOME", c.home);
    EXPECT_EQ(rg_com_HaoMaKuBuJuLei::UploadFolder(), c.folder);
  }
  EXPECT_TRUE(fs::is_empty(dir / "started-in")) << "a folder was made below the start folder";

  fs::current_path(before);
  settings::OverrideProgramFolder("");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brenvo::test
