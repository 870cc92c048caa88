// How controls look on a real display: an owner-coloured button the program
// has disabled looks disabled and keeps its caption readable.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/display/display_helpers.h"

namespace brenvo::test {
namespace {

// What a grabbed button shows: its background (the colour most of its inner
// pixels have) and, in the stretch of its caption, how many pixels are white
// and how many are the grey of a disabled caption.
struct ButtonLook {
  uint32_t back = 0;
  int white_ink = 0;
  int grey_ink = 0;
};

ButtonLook LookAt(User& u, const plat::ui::Control& button) {
  const ScreenRect rect = u.RectOf(button);
  const QImage shot = u.Grab(rect);
  // The caption is the right-hand part of the picture-and-caption group, so
  // the last caption-wide stretch before the right edge holds caption ink and
  // background only, never the picture.
  const int caption = u.Look([&] {
    const QWidget* w = NativeOf(button);
    return w == nullptr ? 0 : w->fontMetrics().horizontalAdvance(QString::fromUtf8(button.Text().c_str()));
  });
  ButtonLook look;
  if (shot.isNull() || caption <= 0) return look;
  std::map<uint32_t, int> counts;
  for (int y = 2; y < shot.height() - 2; ++y) {
    for (int x = 2; x < shot.width() - 2; ++x) ++counts[shot.pixel(x, y) & 0xffffffu];
  }
  int most = 0;
  for (const auto& [colour, n] : counts) {
    if (n > most) most = n, look.back = colour;
  }
  for (int y = 2; y < shot.height() - 2; ++y) {
    for (int x = std::max(2, shot.width() - caption); x < shot.width() - 2; ++x) {
      const QColor c(shot.pixel(x, y));
      if (c.red() >= 0xf0 && c.green() >= 0xf0 && c.blue() >= 0xf0) ++look.white_ink;
      if (std::abs(c.red() - 190) <= 10 && std::abs(c.green() - 190) <= 10 && std::abs(c.blue() - 190) <= 10) {
        ++look.grey_ink;
      }
    }
  }
  return look;
}

std::string Hex(uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour));
  return text;
}

class LookOnScreen : public DisplayTest {};

// "立即入库" stays disabled once a file that is not a workbook was read: it
// shows a background of its own for that, clearly apart from its green, with
// its white caption, and does not light up under the mouse.
TEST_F(LookOnScreen, DisabledImportButtonLooksDisabledWithAWhiteCaption) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "look_display_test";
  std::filesystem::create_directories(folder);
  const std::string bad = (folder / "bad.xlsx").string();
  std::ofstream(bad) << "this is plain text, not a workbook\n";

  auto& main = LogInByHand();
  auto& numbers = main.rg_HaoMaKuYeMian;
  auto& import = numbers.rg_DaoRuChuangKou;
  auto& button = import.rg_LiJiRuKuAnNiu;
  constexpr uint32_t kGreen = 0x00b900;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu));
    ASSERT_GE(ClickNodeStarting(u, numbers.rg_FenLeiShu, "活动报名("), 0);
    ASSERT_TRUE(u.Click(numbers.rg_DaoRuHaoMaAnNiu));
    ASSERT_TRUE(u.WaitForActive(import));

    u.MoveTo(0, 0);  // nothing of the dialog under the mouse
    const ButtonLook enabled = LookAt(u, button);
    Shot(u, "enabled");
    EXPECT_EQ(enabled.back, kGreen) << Hex(enabled.back);
    EXPECT_GT(enabled.white_ink, 10);

    ASSERT_TRUE(u.Click(import.rg_DaoRuXuanZeAnNiu));
    ASSERT_TRUE(u.ChooseFile(bad)) << "the file dialog did not take the path";
    ASSERT_FALSE(u.WaitForBox("打开EXCEL失败").empty());
    ASSERT_TRUE(u.AnswerBox());
    ASSERT_TRUE(u.WaitFor([&] { return import.rg_DaoRuXuanZeAnNiu.Enabled(); }));
    ASSERT_FALSE(u.Look([&] { return button.Enabled(); }));

    u.MoveTo(0, 0);
    const ButtonLook disabled = LookAt(u, button);
    Shot(u, "disabled");
    EXPECT_TRUE(ClearlyDiffer(disabled.back, kGreen)) << "the disabled button shows " << Hex(disabled.back);
    EXPECT_GT(disabled.white_ink, 10) << "the caption of the disabled button is not white";
    EXPECT_EQ(disabled.grey_ink, 0) << "the caption of the disabled button is grey";

    // The mouse over it lights nothing up.
    const ScreenRect rect = u.RectOf(button);
    u.MoveTo(rect.CentreX(), rect.CentreY());
    ASSERT_TRUE(u.WaitFor([&] { return NativeOf(button)->underMouse(); }));
    const ButtonLook hovered = LookAt(u, button);
    EXPECT_EQ(hovered.back, disabled.back) << Hex(hovered.back) << " under the mouse";

    u.MoveTo(0, 0);
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brenvo::test
