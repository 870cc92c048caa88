/*
 * Tests menus built from definition text by rg_ShengChengCaiDan. The program's main menu is
 * installed on a window, and the clear menu pops up with its chosen command delivered to the
 * owner, also when the popup is requested from a worker thread. A hand-made definition covers
 * separators, check marks, greyed items, a sub-list and accelerators, and malformed texts build
 * nothing. TextMenu supplies the definition text, and TestWindow records each command it receives.
 */
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <atomic>

#include <filesystem>

#include "app/menus.h"
#include "numbers/clear_menu.h"
#include "platform/ui/menus.h"
#include "tests/platform/ui/box_helpers.h"

namespace {

using namespace boxes_test;
using namespace plat::ui;
using brenvo::test::GuiTest;

// Returns the text it was built with as its menu definition, so each test chooses the definition
// directly.
class TextMenu : public plat::Generated<TextMenu, MenuObject> {
 public:
  static constexpr const char kClassName[] = "boxes_test::TextMenu";
  TextMenu() = default;
  explicit TextMenu(std::string text) : text_(std::move(text)) {}
  std::string MenuDefinition() const override { return text_; }
  std::string text_;
  BRENVO_MEMBERS(text_)
};

class MenuTest : public GuiTest {};

// Maps each entry to its caption, or "-" for a separator, so a whole list can be compared at once.
std::vector<std::string> Captions(const std::vector<ShownMenuEntry>& entries) {
  std::vector<std::string> out;
  for (const ShownMenuEntry& e : entries) out.push_back(e.separator ? "-" : e.caption);
  return out;
}

TEST_F(MenuTest, MainMenuHasSixListsAndNoAccelerators) {
  TextMenu menu(rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::MainMenuDefinition());
  ASSERT_TRUE(menu.rg_ShengChengCaiDan());
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(&menu), 1);
  const std::vector<ShownMenuEntry> bar = ShownMenuBar(w);
  EXPECT_EQ(Captions(bar),
            (std::vector<std::string>{"账户(&A)", "人员(&B)", "号码库(&C)", "计划(&D)", "统计(&E)", "关于(&H)"}));
  std::vector<size_t> sizes;
  for (const ShownMenuEntry& e : bar) {
    sizes.push_back(e.children.size());
    EXPECT_EQ(e.command_id, 0);
  }
  // Children of each top entry. The second list's seven include its separator.
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 7, 7, 7, 1, 2}));
  EXPECT_EQ(Captions(bar[1].children),
            (std::vector<std::string>{"新增分组", "删除分组", "-", "新增人员", "删除人员", "修改档案", "人员调动"}));
  // The largest id the main menu uses. An id of 65536 fails to build, as the malformed cases show.
  EXPECT_EQ(bar[0].children[1].command_id, 65535);
  EXPECT_EQ(ShownAcceleratorCount(w), 0);

  // Items reach the window's MenuCommand; the top entries' ids never do.
  EXPECT_TRUE(TriggerMenuCommand(w, 20024));
  EXPECT_TRUE(TriggerMenuCommand(w, 20032));
  // Top entries hold lists, so their ids trigger nothing and are not recorded.
  for (int32_t top_id : {20000, 20003, 20010, 20013, 20020, 20022}) EXPECT_FALSE(TriggerMenuCommand(w, top_id));
  EXPECT_EQ(w.commands, (std::vector<int32_t>{20024, 20032}));

  const std::string dir = std::string(BRENVO_BUILD_DIR) + "/screenshots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(brenvo::test::GrabToPng(w, dir + "/main_menu_bar.png"));
  // The second top entry's QMenu, grabbed on its own because it is not open.
  QMenu* staff_list = Access::TopLevel(w)->findChild<QMenuBar*>()->actions()[1]->menu();
  ASSERT_NE(staff_list, nullptr);
  EXPECT_TRUE(staff_list->grab().save(QString::fromStdString(dir + "/main_menu_staff_list.png"), "PNG"));
  // Closing and draining events before creating the window again.
  w.Close();
  brenvo::test::ProcessEvents();

  // Each creation installs the menu anew.
  ASSERT_EQ(w.CreateModeless(&menu), 1);
  EXPECT_EQ(ShownMenuBar(w).size(), 6u);
}

TEST_F(MenuTest, ClearMenuPopsUpWithCommandsGoingToTheOwner) {
  TextMenu menu(rg_com_HaoMaKuBuJuLei::ClearMenuDefinition());
  ASSERT_TRUE(menu.rg_ShengChengCaiDan());
  ASSERT_EQ(menu.Model()->bar.size(), 1u);
  EXPECT_EQ(menu.Model()->bar[0].caption, "清空");
  TestWindow owner;
  ASSERT_EQ(owner.CreateModeless(), 1);

  // Sets the command the next popup reports as chosen.
  ChooseNextPopupCommand(20002);
  EXPECT_EQ(menu.PopUpAtCursor(0, owner), 20002);
  EXPECT_EQ(owner.commands, (std::vector<int32_t>{20002}));

  // Choosing nothing, or something the list does not hold, does nothing.
  ChooseNextPopupCommand(0);
  EXPECT_EQ(menu.PopUpAtCursor(0, owner), 0);
  ChooseNextPopupCommand(20000);  // the top entry itself
  EXPECT_EQ(menu.PopUp(0, 10, 10, owner), 0);
  EXPECT_EQ(owner.commands, (std::vector<int32_t>{20002}));
  // A one-entry bar has no entry 1, so no popup opens and the call gives -1.
  EXPECT_EQ(menu.PopUp(1, 10, 10, owner), -1);  // no such entry

  // Asked for on a worker: the command reaches the owner on the UI thread.
  ChooseNextPopupCommand(20003);
  std::atomic<int32_t> chosen{-2};
  // chosen starts at -2, which none of these popups return, so the wait ends once the worker's
  // call has come back.
  std::thread worker([&] { chosen = menu.PopUpAtCursor(0, owner); });
  EXPECT_TRUE(brenvo::test::WaitUntil([&] { return chosen.load() != -2; }));
  worker.join();
  EXPECT_EQ(chosen.load(), 20003);
  EXPECT_EQ(owner.commands.back(), 20003);
  // The command reached the owner on this test thread, even though the popup was requested from
  // the worker.
  EXPECT_EQ(owner.command_thread, std::this_thread::get_id());

  auto shown = brenvo::test::ShownModals();
  // Four popups were shown, for the choices 20002, 0, 20000 and 20003. The call for entry 1 showed
  // none.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].kind, ModalKind::kPopupMenu);
  EXPECT_EQ(shown[0].caption, "清空");
}

// Builds one record: a line feed before each of eleven fields, namely level, caption, name, id,
// description, key, ctrl, shift, separator, checked and disabled. The defaults make a plain
// enabled item with no key.
std::string Rec(const char* level, const char* caption, const char* id, const char* key = "", const char* ctrl = "0",
                const char* shift = "0", const char* sep = "0", const char* checked = "0", const char* disabled = "0") {
  std::string s;
  for (const char* f : {level, caption, "name", id, "desc", key, ctrl, shift, sep, checked, disabled}) {
    s += '\n';
    s += f;
  }
  return s;
}

TEST_F(MenuTest, SeparatorsCheckMarksDisabledItemsSubListsAndAccelerators) {
  // Level 0 records are top entries, level 1 their items, and level 2 a sub-list under the item
  // before it.
  const std::string text = "1" + Rec("0", "文件(&F)", "100") +                                                //
                           Rec("1", "新建", "101", "N", "1") +                                                //
                           Rec("1", "", "0", "", "0", "0", "1") +                                             //
                           Rec("1", "自动保存", "102", "", "0", "0", "0", "1") +                              //
                           Rec("1", "打印", "103", "P", "1", "0", "0", "0", "1") + Rec("1", "最近", "104") +  //
                           Rec("2", "一", "105", "N", "1") +        // Ctrl+N claimed already
                           Rec("2", "二", "106", "F5", "0", "1") +  //
                           Rec("0", "空", "200", "", "0", "0", "0", "0", "1");
  TextMenu menu(text);
  ASSERT_TRUE(menu.rg_ShengChengCaiDan());
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(&menu), 1);
  const auto bar = ShownMenuBar(w);
  ASSERT_EQ(bar.size(), 2u);
  EXPECT_TRUE(bar[0].enabled);
  EXPECT_FALSE(bar[1].enabled);
  EXPECT_TRUE(bar[1].children.empty());
  const auto& file = bar[0].children;
  EXPECT_EQ(Captions(file), (std::vector<std::string>{"新建\tCtrl+N", "-", "自动保存", "打印\tCtrl+P", "最近"}));
  EXPECT_TRUE(file[2].checked);
  EXPECT_FALSE(file[3].enabled);
  ASSERT_EQ(file[4].children.size(), 2u);
  EXPECT_EQ(file[4].children[0].caption, "一\tCtrl+N");  // shows its key, but the first claim wins
  EXPECT_EQ(file[4].children[1].caption, "二\tShift+F5");
  // Three accelerators: Ctrl+N from the first item, Ctrl+P and Shift+F5. The sub-list's Ctrl+N is
  // shown but not added a second time.
  EXPECT_EQ(ShownAcceleratorCount(w), 3);

  EXPECT_TRUE(PressMenuAccelerator(w, 'N', true, false));
  // Pressed with shift, key 116 reaches the Shift+F5 item, 106, as the recorded commands show.
  EXPECT_TRUE(PressMenuAccelerator(w, 116, false, true));
  EXPECT_FALSE(PressMenuAccelerator(w, 'N', false, false));
  EXPECT_FALSE(PressMenuAccelerator(w, 'P', true, false));  // its item is greyed
  EXPECT_TRUE(TriggerMenuCommand(w, 102));
  EXPECT_TRUE(TriggerMenuCommand(w, 105));
  EXPECT_FALSE(TriggerMenuCommand(w, 103));  // greyed
  // 101 came from Ctrl+N and 106 from Shift+F5, then 102 and 105 by id. The refused presses and
  // the greyed 103 add nothing.
  EXPECT_EQ(w.commands, (std::vector<int32_t>{101, 106, 102, 105}));
  EXPECT_TRUE(ShownMenuBar(w)[0].children[2].checked) << "choosing an item leaves its check mark alone";

  // A real key press in the active window.
  brenvo::test::Activate(w);
  ASSERT_TRUE(brenvo::test::WaitUntil([&] { return Access::TopLevel(w)->isActiveWindow(); }));
  w.commands.clear();
  // Keys go to the window's edit while the window is active. Ctrl+P reaches nothing because its
  // item is greyed.
  QTest::keyClick(Access::Native(w.edit_), Qt::Key_F5, Qt::ShiftModifier);
  QTest::keyClick(Access::Native(w.edit_), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(w.commands, (std::vector<int32_t>{106}));

  // The sub-list pops up from its own top entry.
  ChooseNextPopupCommand(106);
  EXPECT_EQ(menu.PopUp(0, 0, 0, w), 106);
  EXPECT_EQ(w.commands.back(), 106);
}

TEST_F(MenuTest, MalformedTextGivesNoMenuAndTheWindowStillWorks) {
  // Each text breaks one rule: a leading 0, a ctrl flag of 2, level -1, id 65536, an empty caption
  // on a non-separator item, or a key written with a modifier prefix.
  const std::vector<std::string> broken = {
      "0" + Rec("0", "文件", "100"),
      "1" + Rec("0", "文件", "100") + Rec("1", "新建", "101", "", "2"),
      "1" + Rec("-1", "文件", "100"),
      "1" + Rec("0", "文件", "100") + Rec("1", "新建", "65536"),
      "1" + Rec("0", "文件", "100") + Rec("1", "", "101"),
      "1" + Rec("0", "文件", "100") + Rec("1", "新建", "101", "Ctrl+N", "1"),
  };
  for (const std::string& text : broken) {
    SCOPED_TRACE(text);
    TextMenu menu(text);
    EXPECT_FALSE(menu.rg_ShengChengCaiDan());
    EXPECT_FALSE(menu.HasMenu());
    TestWindow w;
    ASSERT_EQ(w.CreateModeless(&menu), 1);
    EXPECT_TRUE(ShownMenuBar(w).empty());
    EXPECT_EQ(ShownAcceleratorCount(w), 0);
    EXPECT_EQ(Access::TopLevel(w)->findChild<QMenuBar*>(), nullptr);
    EXPECT_FALSE(TriggerMenuCommand(w, 100));
    // With no menu built there is no entry to pop up, so the call gives -1.
    EXPECT_EQ(menu.PopUp(0, 0, 0, w), -1);
    // The window still created its native widget despite the failed menu.
    EXPECT_TRUE(w.HasNative());
    w.Close();
    brenvo::test::ProcessEvents();
  }
  // A menu never built gives no menu bar either.
  TextMenu unbuilt("1" + Rec("0", "文件", "100"));
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(&unbuilt), 1);
  EXPECT_TRUE(ShownMenuBar(w).empty());
}

}  // namespace
