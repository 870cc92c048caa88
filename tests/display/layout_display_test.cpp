// The windows as a user sees them on a real display: every control of a page
// inside the page, captions clear of their buttons' edges, the whole prompt of
// the input box, the hint box without a scroll bar, and Qt's own dialogs in
// Chinese.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/display/display_helpers.h"

namespace brenvo::test {
namespace {

using Main = rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou;

// The part of a widget its parents let show, in screen pixels (UI thread).
QRect ShownPart(const QWidget* w) {
  QRect shown(w->mapToGlobal(QPoint(0, 0)), w->size());
  for (const QWidget* p = w->parentWidget(); p != nullptr && !w->isWindow(); p = p->parentWidget()) {
    shown &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    if (p->isWindow()) break;
  }
  return shown;
}

QRect WholeOf(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Controls of a page that the page does not show whole, by control id (UI thread).
std::vector<std::string> CutControls(plat::ui::Page& page) {
  std::vector<std::string> cut;
  const QRect page_rect = WholeOf(NativeOf(page));
  for (plat::ui::Control* c : page.Children()) {
    const QWidget* w = NativeOf(*c);
    if (w == nullptr || !w->isVisible()) continue;
    const QRect whole = WholeOf(w);
    if (ShownPart(w) != whole || !page_rect.contains(whole)) {
      cut.push_back(std::to_string(c->ControlId()) + " at " + std::to_string(whole.x() - page_rect.x()) + "+" +
                    std::to_string(whole.width()) + " of " + std::to_string(page_rect.width()));
    }
  }
  return cut;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string all;
  for (const std::string& p : parts) all += (all.empty() ? "" : ", ") + p;
  return all;
}

class PagesOnScreen : public DisplayTest {};

// The three pages are fitted narrower than their design: nothing of them is cut.
TEST_F(PagesOnScreen, EveryControlOfEachPageShowsWhole) {
  auto& main = LogInByHand();
  struct Case {
    const char* name;
    plat::ui::SuperButton& nav;
    plat::ui::Page& page;
    std::function<bool()> loaded;
  };
  const std::vector<Case> cases = {
      {"staff", main.rg_RenYuanGuanLiAnNiu, main.rg_RenYuanGuanLiYeMian,
       [&] { return main.rg_RenYuanGuanLiYeMian.rg_FenZuShuXingKuang.NodeCount() > 0; }},
      {"numbers", main.rg_HaoMaKuAnNiu, main.rg_HaoMaKuYeMian,
       [&] { return NodeStarting(main.rg_HaoMaKuYeMian.rg_FenLeiShu, "活动报名(120)") >= 0; }},
      {"plans", main.rg_RenWuJiHuaAnNiu, main.rg_RenWuJiHuaYeMian,
       [&] { return NodeStarting(main.rg_RenWuJiHuaYeMian.rg_JiHuaShu, "◉春季回访计划(") >= 0; }},
  };
  RunAsUser([&](User& u) {
    for (const Case& c : cases) {
      ASSERT_TRUE(u.Click(c.nav)) << c.name;
      ASSERT_TRUE(u.WaitFor(c.loaded)) << c.name;
      const std::vector<std::string> cut = u.Look([&] { return CutControls(c.page); });
      EXPECT_TRUE(cut.empty()) << "the " << c.name << " page cuts controls " << Joined(cut);
      Shot(u, c.name);
    }
  });
}

// The search box and its button are where the mouse reaches them: a search
// started by a click finds what was typed.
TEST_F(PagesOnScreen, SearchStartsWithAClickOnBothPages) {
  auto& main = LogInByHand();
  RunAsUser([&](User& u) {
    auto& staff = main.rg_RenYuanGuanLiYeMian;
    const int32_t group = ClickNodeStarting(u, staff.rg_FenZuShuXingKuang, "客服组(");
    ASSERT_GE(group, 0);
    ASSERT_TRUE(u.WaitFor([&] { return staff.rg_RenYuanLieBiaoKuang.rg_QuHangShu() == 3; }));
    const std::string name = u.Look([&] { return staff.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(1, 1); });
    ASSERT_TRUE(u.TypeInto(staff.rg_SouSuoBianJiKuang, name));
    ASSERT_TRUE(u.Click(staff.rg_SouSuoAnNiu));
    EXPECT_TRUE(u.WaitFor([&] {
      return staff.rg_RenYuanLieBiaoKuang.rg_QuHangShu() == 1 &&
             staff.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 1) == name;
    })) << "the staff search did not run for "
        << name;

    auto& numbers = main.rg_HaoMaKuYeMian;
    auto& list = numbers.rg_HaoMaLieBiao;
    ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu));
    const int32_t category = ClickNodeStarting(u, numbers.rg_FenLeiShu, "活动报名(120)");
    ASSERT_GE(category, 0);
    ASSERT_TRUE(u.WaitFor([&] { return list.rg_QuHangShu() == 50; }));
    const std::string phone = u.Look([&] { return list.rg_QuDanYuanGeWenBen(7, 2); });
    ASSERT_TRUE(u.TypeInto(numbers.rg_SouSuoKuang, phone));
    ASSERT_TRUE(u.Click(numbers.rg_SouSuoAnNiu));
    EXPECT_TRUE(u.WaitFor([&] { return list.rg_QuHangShu() == 1 && list.rg_QuDanYuanGeWenBen(0, 2) == phone; }))
        << "the number search did not run for " << phone;
  });
}

// The page label and the list's scroll bar show inside the number page, and
// the scroll bar scrolls the list when clicked.
TEST_F(PagesOnScreen, NumberPageLabelAndScrollBarShowAndWork) {
  auto& main = LogInByHand();
  auto& page = main.rg_HaoMaKuYeMian;
  auto& list = page.rg_HaoMaLieBiao;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu));
    const int32_t category = ClickNodeStarting(u, page.rg_FenLeiShu, "活动报名(120)");
    ASSERT_GE(category, 0);
    ASSERT_TRUE(u.WaitFor([&] { return list.rg_QuHangShu() == 50 && page.rg_YeMaBiaoQian.Text() == "页码：1/3"; }));
    ASSERT_TRUE(u.Click(page.rg_XiaYiYeAnNiu));
    ASSERT_TRUE(u.WaitFor([&] { return page.rg_YeMaBiaoQian.Text() == "页码：2/3"; }));

    const QRect page_rect = u.Look([&] { return WholeOf(NativeOf(page)); });
    const QRect label = u.Look([&] { return ShownPart(NativeOf(page.rg_YeMaBiaoQian)); });
    const int text_width = u.Look([&] {
      const auto* l = qobject_cast<const QLabel*>(NativeOf(page.rg_YeMaBiaoQian));
      return l->fontMetrics().horizontalAdvance(l->text());
    });
    EXPECT_TRUE(page_rect.contains(label)) << "the page label lies outside the page";
    EXPECT_GE(label.width(), text_width) << "the page label shows " << label.width() << " of " << text_width << " px";

    ScreenRect bar;
    ASSERT_TRUE(u.WaitFor([&] {
      const auto* view = qobject_cast<const QAbstractScrollArea*>(NativeOf(list));
      const QScrollBar* s = view->verticalScrollBar();
      if (!s->isVisible()) return false;
      const QRect shown = ShownPart(s);
      bar = {shown.x(), shown.y(), shown.width(), shown.height()};
      return shown == WholeOf(s);
    })) << "the list's vertical scroll bar is cut or hidden";
    EXPECT_TRUE(page_rect.contains(QRect(bar.x, bar.y, bar.width, bar.height)));
    // Below its handle, towards the down arrow: a page further down.
    u.ClickAt(bar.CentreX(), bar.y + bar.height - 30);
    EXPECT_TRUE(u.WaitFor([&] {
      return qobject_cast<const QAbstractScrollArea*>(NativeOf(list))->verticalScrollBar()->value() > 0;
    })) << "a click on the scroll bar did not scroll the list";
  });
}

class CaptionsOnScreen : public DisplayTest {
 protected:
  // The first column inside the button's right edge holds no ink of the caption.
  static void ExpectClearOfTheRightEdge(User& u, const plat::ui::SuperButton& button, const std::string& caption) {
    const ScreenRect r = u.RectOf(button);
    ASSERT_FALSE(r.Empty()) << caption;
    const QImage pixels = u.Grab(r);
    ASSERT_FALSE(pixels.isNull());
    const int x = pixels.width() - 2;
    const QRgb face = pixels.pixel(x, 1);
    int ink = 0;
    for (int y = 1; y < pixels.height() - 1; ++y) ink += pixels.pixel(x, y) != face ? 1 : 0;
    EXPECT_EQ(ink, 0) << "\"" << caption << "\" reaches the right edge of its " << r.width << " px button";
  }
};

TEST_F(CaptionsOnScreen, CaptionsKeepClearOfTheirButtonEdges) {
  auto& main = LogInByHand();
  auto& plans = main.rg_RenWuJiHuaYeMian;
  auto& numbers = main.rg_HaoMaKuYeMian;
  auto& import = numbers.rg_DaoRuChuangKou;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
    ASSERT_TRUE(u.WaitFor([&] { return plans.rg_JiHuaShu.NodeCount() > 0; }));
    u.MoveTo(0, 0);  // nothing lit up under the mouse
    const std::vector<std::pair<plat::ui::SuperButton*, const char*>> buttons = {
        {&plans.rg_XinZengJiHuaAnNiu, "新增计划"}, {&plans.rg_ShanChuJiHuaAnNiu, "删除计划"},
        {&plans.rg_XiuGaiJiHuaAnNiu, "修改计划"},  {&plans.rg_AnPaiRenYuanAnNiu, "安排人员"},
        {&plans.rg_YiChuRenYuanAnNiu, "移除人员"}, {&plans.rg_PaiFaHaoMaAnNiu, "派发号码"}};
    for (const auto& [button, caption] : buttons) ExpectClearOfTheRightEdge(u, *button, caption);
    Shot(u, "plans");

    ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu));
    const int32_t category = ClickNodeStarting(u, numbers.rg_FenLeiShu, "活动报名(");
    ASSERT_GE(category, 0);
    ASSERT_TRUE(u.Click(numbers.rg_DaoRuHaoMaAnNiu));
    ASSERT_TRUE(u.WaitForActive(import));
    u.MoveTo(0, 0);
    ExpectClearOfTheRightEdge(u, import.rg_LiJiRuKuAnNiu, "立即入库");
    ExpectClearOfTheRightEdge(u, import.rg_DaoRuXuanZeAnNiu, "选择文件");
    Shot(u, "import");
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

// The typed-code prompt of a plan deletion takes three lines; each shows whole
// above the edit box.
TEST_F(CaptionsOnScreen, WholePromptOfTheInputBoxShows) {
  auto& main = LogInByHand();
  auto& page = main.rg_RenWuJiHuaYeMian;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
    const int32_t plan = ClickNodeStarting(u, page.rg_JiHuaShu, "◉春季回访计划(");
    ASSERT_GE(plan, 0);
    ASSERT_TRUE(u.Click(page.rg_ShanChuJiHuaAnNiu));
    const std::string prompt = u.WaitForBox("是否继续删除");
    ASSERT_FALSE(prompt.empty());
    struct Geometry {
      QRect prompt, edit;
      int needed = 0;
    };
    const Geometry g = u.Look([] {
      Geometry out;
      QWidget* box = QApplication::activeModalWidget();
      const auto* label = box->findChild<QLabel*>("prompt");
      const auto* edit = box->findChild<QLineEdit*>("edit");
      out.prompt = WholeOf(label);
      out.edit = WholeOf(edit);
      out.needed = label->heightForWidth(label->width());
      return out;
    });
    EXPECT_LE(g.needed, g.prompt.height()) << "the prompt needs " << g.needed << " px of its " << g.prompt.height();
    EXPECT_LT(g.prompt.bottom(), g.edit.top()) << "the edit box covers the prompt";
    // No line is cut at the bottom of the prompt: its last two rows are bare.
    const QImage pixels = u.Grab({g.prompt.x(), g.prompt.bottom() - 1, g.prompt.width(), 2});
    ASSERT_FALSE(pixels.isNull());
    const QRgb face = pixels.pixel(0, 0);
    int ink = 0;
    for (int y = 0; y < pixels.height(); ++y) {
      for (int x = 0; x < pixels.width(); ++x) ink += pixels.pixel(x, y) != face ? 1 : 0;
    }
    EXPECT_EQ(ink, 0) << "the last line of \"" << prompt << "\" is cut";
    Shot(u, "prompt");
    ASSERT_TRUE(u.AnswerBox(false));
  });
}

class PlanDialogsOnScreen : public DisplayTest {};

// The hint box of both plan dialogs has no scroll bar, also once its text is
// longer than the box, and keeps the line being typed in view.
TEST_F(PlanDialogsOnScreen, HintBoxHasNoScrollBar) {
  auto& main = LogInByHand();
  auto& page = main.rg_RenWuJiHuaYeMian;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
    const int32_t plan = ClickNodeStarting(u, page.rg_JiHuaShu, "◉春季回访计划(");
    ASSERT_GE(plan, 0);
    struct Case {
      plat::ui::SuperButton& opener;
      plat::ui::Form& dialog;
      plat::ui::EditBox& hint;
      std::function<bool()> filled;  // what the user waits to see before typing (UI thread)
    };
    auto& edit = page.rg_XiuGaiJiHuaChuangKou;
    const std::vector<Case> cases = {
        {page.rg_XinZengJiHuaAnNiu, page.rg_XinZengJiHuaChuangKou,
         page.rg_XinZengJiHuaChuangKou.rg_TiShiXiaoXiBianJiKuang, [] { return true; }},
        // The plan's load fills the boxes, its hint too: typing waits for it.
        {page.rg_XiuGaiJiHuaAnNiu, edit, edit.rg_TiShiXiaoXiBianJiKuang,
         [&] { return edit.rg_JiHuaMingChengBianJiKuang.Text() == "春季回访计划"; }},
    };
    for (const Case& c : cases) {
      ASSERT_TRUE(u.Click(c.opener));
      ASSERT_TRUE(u.WaitForActive(c.dialog));
      ASSERT_TRUE(u.WaitFor(c.filled)) << "the dialog did not show its plan";
      ASSERT_TRUE(u.ClickInside(c.hint, 10, 10));
      ASSERT_TRUE(u.WaitHere([&] { return u.HasFocus(c.hint); }));
      u.Key(XK_End, true);  // after what the box holds
      for (int line = 1; line <= 8; ++line) {
        u.Type("line " + std::to_string(line));
        u.PressReturn();
      }
      u.Type("last");
      ASSERT_TRUE(u.WaitFor([&] { return c.hint.Text().ends_with("last"); }));
      const auto [bar_shown, caret_shown] = u.Look([&] {
        const auto* edit = qobject_cast<const QPlainTextEdit*>(NativeOf(c.hint));
        return std::pair{edit->verticalScrollBar()->isVisible(), edit->viewport()->rect().contains(edit->cursorRect())};
      });
      EXPECT_FALSE(bar_shown) << "the hint box shows a scroll bar";
      EXPECT_TRUE(caret_shown) << "the line being typed is out of view";
      Shot(u, "hint");
      u.PressEscape();
      ASSERT_TRUE(u.WaitForActive(main));
    }
  });
}

class QtDialogsOnScreen : public DisplayTest {};

// The file dialog of the import speaks Chinese.
TEST_F(QtDialogsOnScreen, FileDialogSpeaksChinese) {
  auto& main = LogInByHand();
  auto& numbers = main.rg_HaoMaKuYeMian;
  auto& import = numbers.rg_DaoRuChuangKou;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu));
    const int32_t category = ClickNodeStarting(u, numbers.rg_FenLeiShu, "活动报名(");
    ASSERT_GE(category, 0);
    ASSERT_TRUE(u.Click(numbers.rg_DaoRuHaoMaAnNiu));
    ASSERT_TRUE(u.WaitForActive(import));
    ASSERT_TRUE(u.Click(import.rg_DaoRuXuanZeAnNiu));
    std::vector<std::string> buttons;
    ASSERT_TRUE(u.WaitFor([&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isActiveWindow()) return false;
      buttons.clear();
      for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
        for (const QAbstractButton* b : box->buttons()) buttons.push_back(b->text().toStdString());
      }
      return !buttons.empty();
    })) << "no file dialog came up";
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "取消"), buttons.end()) << Joined(buttons);
    Shot(u, "file-dialog");
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(import));
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

}  // namespace
}  // namespace brenvo::test
