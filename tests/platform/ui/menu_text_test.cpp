/*
 * Checks that ParseMenuDefinition turns a flat, newline-separated menu text into a nested menu bar
 * plus an accelerator table, and that MenuKeyCode maps key names to codes. Rec builds one record
 * of eleven fields, and Outline flattens a parsed tree into one compact string, so each case
 * compares a single line of text instead of walking MenuItem trees. The cases pin down the
 * parser's rules: records nest by level, top entries come out as lists even with no children, one
 * faulty record rejects the whole text, and the first of two equal key combinations keeps the
 * accelerator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menus.h"
#include "numbers/clear_menu.h"
#include "platform/ui/menu_text.h"

namespace {

using namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;
using namespace plat::ui;
using Kind = MenuItem::Kind;

// One line per entry: "caption=id", "-" for a separator, "caption{...}" for a
// list, with "!" after a disabled and "*" after a checked entry.
std::string Outline(const std::vector<MenuItem>& items) {
  // Entries are joined by single spaces, and a list recurses into its children, so A holding B
  // holding C prints as "A{B{C=3}}"; the "!" and "*" marks follow a list's closing brace.
  std::string s;
  for (const MenuItem& m : items) {
    if (!s.empty()) s += ' ';
    if (m.kind == Kind::kSeparator) {
      s += '-';
      continue;
    }
    s += m.caption;
    if (m.kind == Kind::kPopup) {
      s += '{' + Outline(m.children) + '}';
    } else {
      s += '=' + std::to_string(m.command_id);
    }
    if (m.disabled) s += '!';
    if (m.checked) s += '*';
  }
  return s;
}

// A record's fields: level, caption, command id, key, Ctrl, Shift, separator, checked, disabled.
std::string Rec(const char* level, const char* caption, const char* id, const char* key = "", const char* ctrl = "0",
                const char* shift = "0", const char* sep = "0", const char* checked = "0", const char* disabled = "0") {
  // Every field, the first included, is preceded by a newline, so records can be appended straight
  // after the leading field; name and description are fixed to "name" and "desc", and the defaults
  // give an enabled, unchecked item with no key.
  return std::string("\n") + level + "\n" + caption + "\nname\n" + id + "\ndesc\n" + key + "\n" + ctrl + "\n" + shift +
         "\n" + sep + "\n" + checked + "\n" + disabled;
}

TEST(MenuText, MainMenu) {
  // Lists print without their command ids, so the ids and descriptions of the top entries are
  // checked separately below.
  auto menu = ParseMenuDefinition(MainMenuDefinition());
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(Outline(menu->bar),
            "账户(&A){操作员管理=20024 账户信息=65535 退出登录=30001} "
            "人员(&B){新增分组=20004 删除分组=20005 - 新增人员=20006 删除人员=20007 修改档案=20008 人员调动=20009} "
            "号码库(&C){新增分组=20011 删除分组=20012 - 导入号码=20029 删除号码=20030 分类移动=20031 清空号码=20032} "
            "计划(&D){新增计划=20014 删除计划=20015 修改计划=20016 - 安排人员=20017 移除人员=20018 派发号码=20019} "
            "统计(&E){信息统计=20021} "
            "关于(&H){关于软件=20023 帮助视频=20025}");
  EXPECT_TRUE(menu->accelerators.empty()) << "the key letters of the top entries make no accelerator";
  std::vector<size_t> sizes;
  for (const MenuItem& top : menu->bar) sizes.push_back(top.children.size());
  // Separators count as children: the second list holds six items and one separator, hence 7.
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 7, 7, 7, 1, 2}));
  // A list keeps its record's command id, here 20003, although Outline does not print it.
  EXPECT_EQ(menu->bar[1].command_id, 20003);
  EXPECT_EQ(menu->bar[0].description, "登录的账户管理");
  EXPECT_EQ(menu->bar[0].children[2].description, "退出登录账户");
  EXPECT_EQ(menu->bar[3].children[0].name, "菜单_新增计划");
}

TEST(MenuText, ClearMenu) {
  auto menu = ParseMenuDefinition(rg_com_HaoMaKuBuJuLei::ClearMenuDefinition());
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ(Outline(menu->bar), "清空{清空分类下已分配=20001 清空分类下未分配=20002 - 清空分类下所有资源=20003}");
  EXPECT_EQ(menu->bar[0].command_id, 20000);
  const auto& items = menu->bar[0].children;
  // items[2] is the separator, which is why the checks jump from index 1 to index 3.
  EXPECT_EQ(items[0].description, "将清空已经派发给话务员的已使用的号码");
  EXPECT_EQ(items[1].description, "将清空已经派发给话务员的没有使用的号码");
  EXPECT_EQ(items[3].description, "将清空选择的分类下所有资源");
  // Each item's name is its caption.
  for (size_t i : {0u, 1u, 3u}) EXPECT_EQ(items[i].name, items[i].caption);
  EXPECT_TRUE(menu->accelerators.empty());
}

TEST(MenuText, BrokenTextsBuildNothing) {
  // good is a valid two-record text, and most broken cases append one faulty record to it, so each
  // failure can come only from that record.
  const std::string good = "1" + Rec("0", "文件", "100") + Rec("1", "打开", "101");
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty text", ""},
      {"first field 0", "0" + Rec("0", "文件", "100")},
      {"first field not a number", "x" + Rec("0", "文件", "100")},
      {"flag 2", good + Rec("1", "保存", "102", "", "2")},
      {"flag empty", good + Rec("1", "保存", "102", "", "0", "")},
      {"flag with a blank", good + Rec("1", "保存", "102", "", "0", "0", "0", "1 ")},
      {"negative level", good + Rec("-1", "保存", "102")},
      {"command id 0", good + Rec("1", "保存", "0")},
      {"command id 65536", good + Rec("1", "保存", "65536")},
      {"empty caption", good + Rec("1", "", "102")},
      {"unknown key", good + Rec("1", "保存", "102", "F17")},
      {"key with a blank", good + Rec("1", "保存", "102", "F1 ")},
      {"separator as a top entry", "1" + Rec("0", "", "0", "", "0", "0", "1") + Rec("1", "a", "5")},
      {"bad record after good ones",
       good + Rec("0", "编辑", "200") + Rec("1", "撤销", "201", "", "0", "0", "0", "0", "x")},
  };
  // A faulty record anywhere, even after complete good ones, makes the parser return no menu
  // rather than a partial one. Flag fields accept only an exact 0 or 1, ids must lie in 1..65535
  // (65535 parses in the main menu), and keys are not trimmed.
  for (const Case& c : cases) EXPECT_FALSE(ParseMenuDefinition(c.text).has_value()) << c.name;
  EXPECT_TRUE(ParseMenuDefinition(good).has_value());
}

TEST(MenuText, Structure) {
  struct Case {
    const char* name;
    std::string text;
    std::string outline;
  };
  // A record attaches to the nearest earlier record of lower level: with A at 0, B at 2 and C at
  // 1, both B and C land directly under A.
  const Case cases[] = {
      {"only the first field", "1", ""},
      {"fields after the last record are ignored",
       "1" + Rec("0", "文件", "100") + Rec("1", "打开", "101") + "\n0\n残缺", "文件{打开=101}"},
      {"last record a top entry gives an empty list",
       "1" + Rec("0", "文件", "100") + Rec("1", "打开", "101") + Rec("0", "帮助", "300"), "文件{打开=101} 帮助{}"},
      {"sub-lists nest by level",
       "1" + Rec("0", "A", "1") + Rec("1", "B", "2") + Rec("2", "C", "3") + Rec("3", "D", "4") + Rec("2", "E", "5") +
           Rec("1", "F", "6") + Rec("0", "G", "7"),
       "A{B{C{D=4} E=5} F=6} G{}"},
      {"a deeper record belongs to the nearest lower one",
       "1" + Rec("0", "A", "1") + Rec("2", "B", "2") + Rec("1", "C", "3"), "A{B=2 C=3}"},
      {"the first record's level does not matter", "1" + Rec("3", "A", "1") + Rec("4", "B", "2") + Rec("0", "C", "3"),
       "A{B=2} C{}"},
      {"separators need no caption or id",
       "1" + Rec("0", "A", "1") + Rec("1", "", "0", "", "0", "0", "1") + Rec("1", "B", "2"), "A{- B=2}"},
      {"a separator before deeper records opens nothing",
       "1" + Rec("0", "A", "1") + Rec("1", "", "0", "", "0", "0", "1") + Rec("2", "B", "2"), "A{- B=2}"},
      {"checked and disabled",
       "1" + Rec("0", "A", "1", "", "0", "0", "0", "1", "1") + Rec("1", "B", "2", "", "0", "0", "0", "1") +
           Rec("1", "C", "3", "", "0", "0", "0", "0", "1") + Rec("1", "D", "4", "", "0", "0", "0", "1", "0") +
           Rec("2", "E", "5"),  // a list ignores its checked field
       "A{B=2* C=3! D{E=5}}!"},
  };
  // In the last case D is marked checked but has E below it, so it prints as the list D{E=5}
  // without a star, while A's disabled mark still shows as the final "!".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto menu = ParseMenuDefinition(c.text);
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(Outline(menu->bar), c.outline);
  }
}

TEST(MenuText, AcceleratorsFirstClaimWins) {
  // The top entry's Ctrl+F makes no accelerator. The fourth record repeats Ctrl+O, which the
  // second already claimed, so it adds no entry, though its caption still shows the key. Adding
  // Shift to O makes a different combination, which is kept.
  const std::string text = "1" + Rec("0", "文件", "100", "F", "1") + Rec("1", "打开", "101", "o", "1") +
                           Rec("1", "另存", "102", "O", "1", "1") + Rec("1", "重开", "103", "O", "1") +
                           Rec("1", "刷新", "104", "f5") + Rec("1", "子", "105", "F6") + Rec("2", "孙", "106", "Del");
  auto menu = ParseMenuDefinition(text);
  ASSERT_TRUE(menu.has_value());
  struct Want {
    int32_t key;
    bool ctrl, shift;
    int32_t id;
  };
  // Entries keep record order, and letters are stored upper-case, so "o" gives 'O'; f5 and Del
  // give 116 and 46, as in the KeyNames table.
  const Want want[] = {
      {'O', true, false, 101}, {'O', true, true, 102}, {116, false, false, 104}, {46, false, false, 106}};
  ASSERT_EQ(menu->accelerators.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(menu->accelerators[i].key, want[i].key) << i;
    EXPECT_EQ(menu->accelerators[i].ctrl, want[i].ctrl) << i;
    EXPECT_EQ(menu->accelerators[i].shift, want[i].shift) << i;
    EXPECT_EQ(menu->accelerators[i].command_id, want[i].id) << i;
  }
  const auto& items = menu->bar[0].children;
  EXPECT_EQ(menu->bar[0].caption, "文件");
  // The caption gains a tab and the key in a fixed spelling, Ctrl before Shift and the key name
  // normalized, so "f5" shows as "F5".
  EXPECT_EQ(items[0].caption, "打开\tCtrl+O");
  EXPECT_EQ(items[1].caption, "另存\tCtrl+Shift+O");
  EXPECT_EQ(items[2].caption, "重开\tCtrl+O");
  EXPECT_EQ(items[3].caption, "刷新\tF5");
  EXPECT_EQ(items[4].caption, "子") << "a list's key makes no accelerator";
  EXPECT_EQ(items[4].children[0].caption, "孙\tDel");
}

TEST(MenuText, KeyNames) {
  struct Case {
    const char* name;
    int32_t code;
  };
  const Case cases[] = {
      {"0", '0'},       {"9", '9'},          {"a", 'A'},       {"Z", 'Z'},      {"F1", 112},
      {"f16", 127},     {"Break", 3},        {"BACKSPACE", 8}, {"tab", 9},      {"PadCenter", 12},
      {"Enter", 13},    {"Shift", 16},       {"Ctrl", 17},     {"Alt", 18},     {"Pause", 19},
      {"CapsLock", 20}, {"esc", 27},         {"Space", 32},    {"PageUp", 33},  {"PageDown", 34},
      {"End", 35},      {"Home", 36},        {"Left", 37},     {"Up", 38},      {"Right", 39},
      {"Down", 40},     {"Ins", 45},         {"Del", 46},      {"PadMul", 106}, {"PadPlus", 107},
      {"NumLock", 144}, {"ScrollLock", 145}, {";", 186},       {"=", 187},      {",", 188},
      {"-", 189},       {".", 190},          {"/", 191},       {"`", 192},      {"[", 219},
      {"\\", 220},      {"]", 221},          {"'", 222},       {"", -1},        {"F0", -1},
      {"F17", -1},      {"F01", -1},         {"Delete", -1},   {"+", -1},       {"AB", -1},
      {"号", -1},       {" A", -1},
  };
  // Names match regardless of case, and F-keys run from F1 (112) to F16 (127). Everything else
  // gives -1, including a leading blank, the leading zero in F01 and a longer spelling such as
  // Delete.
  for (const Case& c : cases) EXPECT_EQ(MenuKeyCode(c.name), c.code) << '"' << c.name << '"';
}

}  // namespace
