// How controls look and open on a real display: an owner-coloured button the
// program has disabled looks disabled and keeps its caption readable, and a
// multi-line box opens on its first line.

#include <gtest/gtest.h>

#include <QImage>
#include <QPlainTextEdit>
#include <QPoint>
#include <QScrollBar>
#include <QString>
#include <QWidget>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "shell/api/api.h"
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
  const std::string bad = (dir_ / "bad.xlsx").string();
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
}

// The edit-plan dialog's hint box shows a hint longer than the box from its
// first line, the caret at its start; typing at its end keeps the caret in view.
TEST_F(LookOnScreen, EditPlanHintBoxOpensOnItsFirstLine) {
  std::string hint;
  for (int line = 1; line <= 7; ++line)
    hint += (line > 1 ? "\r\n" : "") + std::string("提示第") + std::to_string(line) + "行";
  auto& main = LogInByHand();
  // The first plan of the tree gets the long hint, on the server only.
  const std::string body = "type=5002&userkey=" + Key() + "&table=t_callplan&value=" + api::Equals("ts", hint) +
                           "&condition=" + api::Equals("agentid", Agent()) + " and " +
                           api::Equals("names", "春季回访计划");
  ASSERT_NE(PostToServer(body).find("\"code\":\"0\""), std::string::npos);
  ASSERT_EQ(ServerRows("t_callplan", "ts=" + api::Quoted(hint)).Count(), 1);

  auto& page = main.rg_RenWuJiHuaYeMian;
  auto& dialog = page.rg_XiuGaiJiHuaChuangKou;
  auto& box = dialog.rg_TiShiXiaoXiBianJiKuang;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
    ASSERT_GE(ClickNodeStarting(u, page.rg_JiHuaShu, "◉春季回访计划("), 0);
    ASSERT_TRUE(u.Click(page.rg_XiuGaiJiHuaAnNiu));
    ASSERT_TRUE(u.WaitForActive(dialog));
    ASSERT_TRUE(u.WaitFor([&] { return box.Text() == hint; })) << box.Text();

    struct View {
      int caret = -1, top_line = -1, scrolled = -1;
      bool caret_shown = false, longer_than_box = false;
    };
    auto view = [&] {
      return u.Look([&] {
        const auto* edit = qobject_cast<const QPlainTextEdit*>(NativeOf(box));
        View v;
        if (edit == nullptr) return v;
        v.caret = edit->textCursor().position();
        v.top_line = edit->cursorForPosition(QPoint(1, 1)).blockNumber();
        v.scrolled = edit->verticalScrollBar()->value();
        v.caret_shown = edit->viewport()->rect().contains(edit->cursorRect());
        v.longer_than_box = edit->verticalScrollBar()->maximum() > 0;
        return v;
      });
    };
    const View opened = view();
    ASSERT_TRUE(opened.longer_than_box) << "the hint fits the box; the case needs a longer one";
    EXPECT_EQ(opened.top_line, 0) << "the box opens on line " << opened.top_line + 1;
    EXPECT_EQ(opened.scrolled, 0);
    EXPECT_EQ(opened.caret, 0) << "the caret is not at the start";
    Shot(u, "opened");

    ASSERT_TRUE(u.ClickInside(box, 10, 10));
    ASSERT_TRUE(u.WaitHere([&] { return u.HasFocus(box); }));
    u.Key(XK_End, true);
    u.Type("end");
    ASSERT_TRUE(u.WaitFor([&] { return box.Text().ends_with("end"); }));
    const View typed = view();
    EXPECT_TRUE(typed.caret_shown) << "the line being typed is out of view";
    EXPECT_GT(typed.scrolled, 0) << "the box did not follow the caret";

    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

}  // namespace
}  // namespace brenvo::test
