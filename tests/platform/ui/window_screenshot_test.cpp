/*
 * Builds a login-style sample window, shows it, types a phone number into its account box and
 * saves a screenshot as a PNG under the build directory's screenshots folder. The saved file is
 * then reloaded with QImage and checked three ways: its size is the scaled design size, the
 * account label's rectangle holds drawn pixels, and the header band shows its fill colour. The
 * test ends by closing the window and waiting until its native window is gone.
 */
#include <QImage>

#include <filesystem>

#include "platform/ui/metrics.h"
#include "platform/ui/native.h"
#include "tests/support/driver.h"

namespace {

// A sample window in the style of the program's windows: a header band, Chinese
// labels and edit boxes, owner-drawn buttons, a check box and a link.
class SampleLoginWindow : public plat::Generated<SampleLoginWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "sample::SampleLoginWindow";
  static constexpr bool kIdentityEquals = true;
  SampleLoginWindow() { SetTitle("登 录"); }
  int DesignWidth() const override { return 480; }
  int DesignHeight() const override { return 300; }
  // Places each control at design coordinates inside the 480 by 300 form; the title gets band_ as
  // an extra argument and the same back colour as the band fill, so the header reads as one
  // 0,60,119 block.
  void Layout() override {
    band_.SetFillColor(plat::ui::Rgb(0, 60, 119));
    Place(band_, 0, 0, 480, 70);
    title_.SetText("Quorin呼叫号码分配系统 V1.0.0");
    title_.SetFont("微软雅黑, 18, 0, 0, 0, 0, 0");
    title_.SetTextColor(plat::ui::Rgb(255, 255, 255));
    title_.SetBackColor(plat::ui::Rgb(0, 60, 119));
    Place(title_, 40, 18, 400, 34, &band_);
    account_label_.SetText("账 号：");
    Place(account_label_, 90, 100, 60, 26);
    account_.SetCueText("请输入账号/手机号");
    Place(account_, 150, 100, 210, 26);
    password_label_.SetText("密 码：");
    Place(password_label_, 90, 140, 60, 26);
    password_.SetCueText("请输入密码");
    password_.SetPasswordMode(true);
    Place(password_, 150, 140, 210, 26);
    remember_.SetText("记住密码");
    Place(remember_, 150, 178, 100, 22);
    link_.SetText("注册账号");
    link_.SetLinkColors(plat::ui::Rgb(0, 86, 172), plat::ui::Rgb(255, 0, 0));
    Place(link_, 370, 102, 72, 24);
    login_.SetText("登 录");
    login_.SetColors({plat::ui::Rgb(255, 255, 255), plat::ui::Rgb(0, 120, 215), plat::ui::Rgb(255, 255, 255),
                      plat::ui::Rgb(0, 90, 180), plat::ui::Rgb(255, 255, 255), plat::ui::Rgb(0, 100, 200)});
    Place(login_, 150, 215, 100, 32);
    quit_.SetText("退 出");
    Place(quit_, 260, 215, 100, 32);
  }
  plat::ui::ShapeBox band_;
  plat::ui::Label title_;
  plat::ui::Label account_label_;
  plat::ui::EditBox account_;
  plat::ui::Label password_label_;
  plat::ui::EditBox password_;
  plat::ui::CheckBox remember_;
  plat::ui::HyperlinkLabel link_;
  plat::ui::SuperButton login_;
  plat::ui::SuperButton quit_;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

class Screenshot : public brenvo::test::GuiTest {};

TEST_F(Screenshot, SampleWindowWithChineseLabelsIsWrittenToPng) {
  SampleLoginWindow w;
  // CreateModeless is expected to return 1 when the window opens.
  ASSERT_EQ(w.CreateModeless(), 1);
  brenvo::test::TypeText(w.account_, "13800138000");
  std::filesystem::path dir = std::filesystem::path(BRENVO_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  std::string file = (dir / "sample_login_window.png").string();
  ASSERT_TRUE(brenvo::test::GrabToPng(w, file));

  QImage image(QString::fromStdString(file));
  ASSERT_FALSE(image.isNull());
  // Design sizes pass through Scale, so the image is compared in scaled pixels, not in the 480 by
  // 300 design units.
  EXPECT_EQ(image.size(), QSize(plat::ui::Scale(480), plat::ui::Scale(300)));
  // The Chinese label is drawn: some pixels of its rectangle differ from the background.
  QRect label = plat::ui::detail::Access::Native(w.account_label_)->geometry();
  // The rectangle's top-left pixel is taken as background, which assumes no glyph touches that
  // corner.
  QRgb background = image.pixel(label.topLeft());
  int inked = 0;
  // QRect bottom() and right() are inclusive, hence the <= bounds.
  for (int y = label.top(); y <= label.bottom(); ++y) {
    for (int x = label.left(); x <= label.right(); ++x) inked += image.pixel(x, y) != background ? 1 : 0;
  }
  // More than 20 differing pixels counts as drawn text rather than stray antialiasing.
  EXPECT_GT(inked, 20);
  // The header band has its fill colour.
  EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(0, 60, 119));
  w.Close();
  // Waiting for the native window to go keeps it from outliving the test.
  ASSERT_TRUE(brenvo::test::WaitUntil([&] { return !w.HasNative(); }));
}

}  // namespace
