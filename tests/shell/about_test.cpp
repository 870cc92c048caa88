/*
 * Tests the about window reached from the logged-in main window: its caption, its heading, its
 * intro box and its close button, and it saves pictures of four windows. Both tests start the
 * program, log in with the demo account and wait for the native main window, because the child
 * windows are members of that main window. InsideModal runs its callback while the given window is
 * shown modally. In the first test, the value it returns is expected to be 0 when the window's own
 * close button closed it.
 */
#include <QApplication>
#include <QPalette>
#include <QPlainTextEdit>

#include <filesystem>
#include <string>

#include "platform/ui/native.h"
#include "shell/about_window.h"
#include "shell/account_info_window.h"
#include "shell/operators_window.h"
#include "shell/signup_window.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {
namespace {

class About : public RelayTest {};

TEST_F(About, TitleIsTheMainWindowsCaptionAtEachOpening) {
  auto& p = Start();
  LogIn(p.rg_DengLuChuangKou, kDemoPhone, kDemoPassword);
  auto& main = p.rg_ZhuChuangKou;
  // The caption is compared only once the native main window exists, so the check does not race
  // the login.
  ASSERT_TRUE(WaitUntil([&] { return main.HasNative(); }));
  ASSERT_EQ(main.Title(), rg_RuanJianMingCheng.Get() + " - 主页");
  auto& about = main.rg_GuanYuChuangKou;

  EXPECT_EQ(InsideModal(
                about,
                [&] {
                  EXPECT_EQ(about.Title(), "关于程序");
                  // The heading label copies the main window's caption as it stands at this
                  // opening.
                  EXPECT_EQ(about.rg_BiaoTiBiaoQian.Text(), main.Title());
                  // The box is reached as its native QPlainTextEdit because its read-only flag,
                  // scroll policy, palette and cursor are only visible there.
                  auto* intro = qobject_cast<QPlainTextEdit*>(plat::ui::detail::Access::Native(about.rg_JieShaoKuang));
                  ASSERT_NE(intro, nullptr);
                  EXPECT_TRUE(intro->isReadOnly());
                  EXPECT_EQ(intro->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                  EXPECT_EQ(intro->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button))
                      << "the box has the face colour";
                  EXPECT_EQ(intro->textCursor().position(), 0) << "the text is shown from its start";
                  // Typing into the read-only box must leave its text equal to the fixed
                  // introduction.
                  TypeText(about.rg_JieShaoKuang, "改");
                  EXPECT_EQ(about.rg_JieShaoKuang.Text(), rg_com_JiTaChuangKou::kAboutIntroduction);
                  EXPECT_EQ(about.rg_BanQuanBiaoQian.Text(), rg_com_JiTaChuangKou::kAboutCopyright);
                  Click(about.rg_GuanBiAnNiu);
                },
                true),
            0)
      << "the close button closes the window from code";
  // After the close button the window has no native widget left.
  EXPECT_FALSE(about.HasNative());

  // The caption changes between openings, so a matching label shows that the heading is filled
  // anew at each showing and not kept from the first.
  main.SetTitle("另一个标题");
  InsideModal(about, [&] { EXPECT_EQ(about.rg_BiaoTiBiaoQian.Text(), "另一个标题"); });
}

// Pictures of the four windows with data, for comparing with their layouts by eye.
TEST_F(About, ScreenshotsOfTheAccountWindows) {
  // Pictures go under the build directory, and create_directories does nothing when the folder
  // already exists.
  const std::filesystem::path dir = std::filesystem::path(BRENVO_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  auto& p = Start();
  LogIn(p.rg_DengLuChuangKou, kDemoPhone, kDemoPassword);
  auto& main = p.rg_ZhuChuangKou;
  ASSERT_TRUE(WaitUntil([&] { return main.HasNative(); }));

  auto& operators = main.rg_CaoZuoYuanChuangKou;
  InsideModal(operators, [&] {
    // The operator list fills from a query, so the grab waits for its two rows and selects row 1,
    // which makes the picture show a selection.
    ASSERT_TRUE(WaitUntil([&] { return operators.rg_CaoZuoYuanLieBiao.rg_QuHangShu() == 2; }));
    operators.rg_CaoZuoYuanLieBiao.SelectRow(1);
    EXPECT_TRUE(GrabToPng(operators, (dir / "operators.png").string()));
  });
  auto& info = main.rg_ZhangHuXinXiChuangKou;
  InsideModal(info, [&] {
    // A non-empty status box is taken as the sign that the record has loaded before the picture is
    // taken.
    ASSERT_TRUE(WaitUntil([&] { return !info.rg_ShangHuZhuangTaiKuang.Text().empty(); }));
    EXPECT_TRUE(GrabToPng(info, (dir / "account_info.png").string()));
  });
  auto& about = main.rg_GuanYuChuangKou;
  InsideModal(about, [&] { EXPECT_TRUE(GrabToPng(about, (dir / "about.png").string())); });
  auto& signup = p.rg_ShangHuZhuCeChuangKou;
  InsideModal(signup, [&] {
    // Text is typed first so the signup boxes are not blank in the picture.
    TypeText(signup.rg_MingChengKuang, "好运来商行");
    TypeText(signup.rg_DengLuMiMaKuang, "123456");
    EXPECT_TRUE(GrabToPng(signup, (dir / "signup.png").string()));
  });
}

}  // namespace
}  // namespace brenvo::test
