/*
 * Drives the staff page's dialogs inside the running program and checks each one two ways: the
 * exact request bodies it posts, and the rows the server holds afterwards. Each test first passes
 * the dialog steps to RunInsideModal, then clicks the page button that opens the dialog, so the
 * steps run while the dialog is modal. The steps end with ClickCloseBox, and the page click
 * returns only after that. Tests share the fixture's refresh flags, queued message-box and
 * input-box answers, and an optional SetAnswer hook that can replace or hold server replies. The
 * MoveDialog fixture adds helpers that pick groups in the move dialog's combo boxes by their shown
 * text.
 */
#include <cstdlib>
#include <ctime>

#include "platform/text/codepage.h"
#include "shell/md5.h"
#include "shell/random_id.h"
#include "tests/staff/staff_fixture.h"
#include "tests/support/gate.h"

namespace brenvo::test {
namespace {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

// Adds nothing to StaffTest; it only gives these tests their own suite name.
class StaffDialogs : public StaffTest {};

// Recomputes the uskey the add and edit dialogs send: the MD5 of the phone followed by the
// password, taken over GBK bytes. For an ASCII pair such as "13912345678" and "pw1234", the GBK
// bytes equal the ASCII text.
std::string StaffKey(const std::string& phone, const std::string& password) {
  return program::rg_JiSuanMD5(plat::text::ToGbk(phone + password));
}

// Builds the expected base from the local wall clock. With tm_isdst forced to 0, mktime reads the
// fields as standard time, and the bounds require the id to use that same base.
TEST(RandomId, IsTheLocalClockInSecondsPlusTenToNinetyNineIn64Bits) {
  // Twenty rounds let several random offsets fall inside the bounds.
  for (int i = 0; i < 20; ++i) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_isdst = 0;
    const int64_t before = std::mktime(&local);
    const std::string id = program::SuiJiIDWenBen();
    const int64_t value = std::stoll(id);
    // Round-tripping through stoll and to_string rejects leading zeros, signs, spaces or trailing
    // text. For example, "0123" comes back as "123", and "12ab" comes back as "12".
    EXPECT_EQ(id, std::to_string(value));
    EXPECT_GE(value, before + 10);
    // The extra 2 allows for the clock advancing between the read of `before` and the call. With
    // before = 1000, the id must lie in 1010..1101.
    EXPECT_LE(value, before + 99 + 2);
  }
}

TEST_F(StaffDialogs, AddGroupSendsItsBodyAndTheRefreshHandlerShowsItWithItsCount) {
  auto& page = OpenPage();
  auto& d = page.rg_XinZengFenLeiChuangKou;
  std::string first_id;
  RunInsideModal(d, [&] {
    EXPECT_EQ(d.Title(), "新增人员分类");
    // The id box is filled when the dialog opens. It is kept so the sent body and the stored row
    // can be matched against it.
    first_id = d.rg_SuiJiIDBianJiKuang.Text();
    EXPECT_FALSE(first_id.empty());
    // Too short: nothing is sent.
    TypeText(d.rg_FenLeiMingChengBianJiKuang, "新");
    Click(d.rg_XinZengAnNiu);
    EXPECT_EQ(LastBox().text, "请输入分类名称,长度不能低于2个字。");
    EXPECT_EQ(LastBox().caption, "友情提醒");
    // Waiting for the workers first means an empty result shows that nothing was posted, not that
    // a post is still queued.
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5004").empty());
    // With the box gone the offscreen platform hands the keyboard to the main
    // window behind this modal dialog. A user has it in the dialog, and the
    // dialog's focus check has run long before the next click.
    Activate(d);
    // Delivers the activation before the next typing, so the keys reach the dialog.
    ProcessEvents();

    // TypeText appends to the "新" left in the box, so the name becomes 新组&". The ampersand and
    // quote check that the name goes through api::Literal.
    TypeText(d.rg_FenLeiMingChengBianJiKuang, "组&\"");
    Click(d.rg_XinZengAnNiu);
    // Values follow the field order serialnumber, agentid, names: the random id, the agent, then
    // the encoded name.
    EXPECT_EQ(BodiesStartingWith("type=5004"),
              std::vector<std::string>{"type=5004&userkey=" + Key() +
                                       "&table=t_agent_userlist_type&field=serialnumber,agentid,names&value=\"" +
                                       first_id + "\",\"" + Agent() + "\",\"" + api::Literal("新组&\"") + "\""});
    // A successful add empties the name box and sets the group-refresh flag. The dialog does not
    // reload the tree itself.
    EXPECT_EQ(d.rg_FenLeiMingChengBianJiKuang.Text(), "");
    EXPECT_TRUE(rg_FenZuXuShuaXin.IsSet());
    ClickCloseBox(d);
  });
  Click(page.rg_XinZengFenZuAnNiu);
  // Once the page click returns, the dialog's native window is gone.
  EXPECT_FALSE(d.HasNative());
  // The refresh handler clears the flag and reloads the tree. The fixture's 4 groups plus the new
  // one give 5 nodes, and the new one is shown with a count of 0.
  RunRefreshHandler(page);
  EXPECT_FALSE(rg_FenZuXuShuaXin.IsSet());
  ASSERT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 5; }));
  EXPECT_EQ(NodeText(page, "新组&\""), "新组&\"(0)");
  // The condition encodes the name with api::Literal, as the insert did, so exactly one stored row
  // should match it.
  const api::Node row = ServerRows("t_agent_userlist_type", "names=\"" + api::Literal("新组&\"") + "\"");
  ASSERT_EQ(row.Count(), 1);
  EXPECT_EQ(row.Element(0).Member("serialnumber").Text(), first_id);
}

TEST_F(StaffDialogs, AddGroupRefusedKeepsTheNameAndShowsWhy) {
  auto& page = OpenPage();
  auto& d = page.rg_XinZengFenLeiChuangKou;
  // Reuses an existing group's serial number, so the insert the dialog sends must fail, as the
  // assertions below require.
  const std::string taken =
      ServerRows("t_agent_userlist_type", "hid=\"" + HidOf("回访组") + "\"").Element(0).Member("serialnumber").Text();
  RunInsideModal(d, [&] {
    d.rg_SuiJiIDBianJiKuang.SetText(taken);
    TypeText(d.rg_FenLeiMingChengBianJiKuang, "重复组");
    // Queues OK for the failure box so the click can return.
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_XinZengAnNiu);
    EXPECT_FALSE(LastBox().text.empty());
    EXPECT_EQ(LastBox().caption, "友情提醒");
    EXPECT_EQ(d.rg_FenLeiMingChengBianJiKuang.Text(), "重复组");
    // After a refusal the dialog draws a new id, while the typed name stays for a retry. No
    // refresh flag is set.
    EXPECT_NE(d.rg_SuiJiIDBianJiKuang.Text(), taken);
    EXPECT_FALSE(rg_FenZuXuShuaXin.IsSet());

    // No reply at all.
    SetAnswer([](const std::string&) { return std::optional<std::string>(""); });
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_XinZengAnNiu);
    // An empty reply is reported with api::kNoConnection.
    EXPECT_EQ(LastBox().text, api::kNoConnection);
    EXPECT_EQ(d.rg_FenLeiMingChengBianJiKuang.Text(), "重复组");
    // Removes the hook so later requests reach the real server again.
    SetAnswer(nullptr);
    ClickCloseBox(d);
  });
  Click(page.rg_XinZengFenZuAnNiu);
  WaitForIdleWorkers();
  // HidOf returns an empty string unless exactly one row matches, so neither attempt stored the
  // group.
  EXPECT_EQ(HidOf("重复组"), "");
}

TEST_F(StaffDialogs, AddStaffChecksInOrderAndSendsTheGroupItOpenedWith) {
  auto& page = OpenPage();
  auto& d = page.rg_XinZengRenYuanChuangKou;
  // Clears earlier records so LastBox refers to this click's box.
  plat::ui::ClearModalRecords();
  // With no group chosen, the page refuses and the dialog never opens.
  Click(page.rg_XinZengRenYuanAnNiu);
  EXPECT_EQ(LastBox().text, "请先选择左侧的人员分组");
  EXPECT_FALSE(d.HasNative());

  const std::string hid = HidOf("客服组");
  // Selects the group and waits until its 3 staff rows are listed.
  ChooseGroup(page, "客服组", 3);
  RunInsideModal(d, [&] {
    EXPECT_EQ(d.Title(), "新增人员");
    EXPECT_EQ(d.rg_IDBianJiKuang.Text(), hid);
    // A tree reload or another choice while the dialog is open changes nothing here.
    rg_DangQianRenYuanFenZuID = "999";
    // Each step fills one more box and clicks confirm. The refusal then names the next empty
    // field, which proves the order: phone, password, name, id card, sex.
    struct Step {
      plat::ui::EditBox* box;
      const char* text;
      const char* refusal;
    };
    const Step steps[] = {
        {nullptr, nullptr, "请输入手机号"},
        {&d.rg_ShouJiHaoBianJiKuang, "139a1-2", "请输入密码"},  // 'a' cannot be typed
        {&d.rg_MiMaBianJiKuang, "pw1234", "请输入人员姓名"},
        {&d.rg_XingMingBianJiKuang, "新人", "请输入身份证件号"},
        {&d.rg_ShenFenZhengBianJiKuang, "  ", "请选择人员的性别"},
    };
    for (const Step& s : steps) {
      if (s.box != nullptr) TypeText(*s.box, s.text);
      AnswerNextMessageBox(plat::ui::kIdOk);
      Click(d.rg_QueRenAnNiu);
      EXPECT_EQ(LastBox().text, s.refusal);
      EXPECT_EQ(LastBox().caption, "友情提示");
    }
    // The letter was dropped while typing, leaving "1391-2".
    EXPECT_EQ(d.rg_ShouJiHaoBianJiKuang.Text(), "1391-2");
    // Selects the sex item at index 1, which the body later carries as "1".
    d.rg_XingBieZuHeKuang.rg_ZhiXuanZhongXiang(1);
    // Pasted text is not typed: the check refuses what the box would not take.
    d.rg_ShouJiHaoBianJiKuang.SetText("139x");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "手机号只能包含数字和“-”");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5004").empty());

    d.rg_ShouJiHaoBianJiKuang.SetText("13912345678");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    // Values follow the field order. rtypeid is the hid the dialog opened with, not the "999"
    // written to the page above.
    EXPECT_EQ(BodiesStartingWith("type=5004"),
              std::vector<std::string>{
                  "type=5004&userkey=" + Key() +
                  "&table=t_agent_userlist&field=agentid,rtypeid,phone,password,sex,idcard,names,uskey&value=\"" +
                  Agent() + "\",\"" + hid + "\",\"13912345678\",\"pw1234\",\"1\",\"%20%20\",\"" + api::Literal("新人") +
                  "\",\"" + StaffKey("13912345678", "pw1234") + "\""});
    EXPECT_EQ(LastBox().caption, "友情提示");
    // After a successful add, the four text boxes are cleared and no sex is selected. The id box
    // keeps the hid, so another person can be added to the same group.
    for (plat::ui::EditBox* box : {&d.rg_ShouJiHaoBianJiKuang, &d.rg_MiMaBianJiKuang, &d.rg_XingMingBianJiKuang,
                                   &d.rg_ShenFenZhengBianJiKuang}) {
      EXPECT_EQ(box->Text(), "");
    }
    EXPECT_EQ(d.rg_XingBieZuHeKuang.rg_QuXuanZhongXiang(), -1);
    EXPECT_EQ(d.rg_IDBianJiKuang.Text(), hid);
    EXPECT_TRUE(rg_LieBiaoXuShuaXin.IsSet());
    ClickCloseBox(d);
  });
  Click(page.rg_XinZengRenYuanAnNiu);
  // Exactly one stored row has the new phone, and it sits in the chosen group.
  const api::Node row = ServerRows("t_agent_userlist", "phone=\"13912345678\"");
  ASSERT_EQ(row.Count(), 1);
  EXPECT_EQ(row.Element(0).Member("rtypeid").Text(), hid);
}

TEST_F(StaffDialogs, EditKeepsThePasswordUnlessOneIsTypedAndThenRenewsTheKey) {
  auto& page = OpenPage();
  ChooseGroup(page, "客服组", 3);
  auto& d = page.rg_XiuGaiRenYuanChuangKou;
  plat::ui::ClearModalRecords();
  // Without a selected row, the page refuses to open the edit dialog.
  Click(page.rg_XiuGaiDangAnAnNiu);
  EXPECT_EQ(LastBox().text, "请先选中下列表中的指定人员");

  page.rg_RenYuanLieBiaoKuang.SelectRow(0);
  // Column 0 holds the uid and column 2 the phone.
  const std::string uid = page.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 0);
  const std::string phone = page.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 2);
  const std::string head = "type=5002&userkey=" + Key() + "&table=t_agent_userlist&value=";
  // The double space before agentid matches the body the dialog builds character for character.
  const std::string condition = "&condition=uid=\"" + uid + "\" and  agentid=\"" + Agent() + "\"";
  RunInsideModal(d, [&] {
    EXPECT_EQ(d.Title(), "修改人员档案资料");
    EXPECT_EQ(d.rg_IDBianJiKuang.Text(), uid);
    EXPECT_EQ(d.rg_ShouJiHaoBianJiKuang.Text(), phone);
    EXPECT_EQ(d.rg_MiMaBianJiKuang.Text(), "");
    // The box is emptied first because TypeText appends.
    d.rg_XingMingBianJiKuang.SetText("");
    TypeText(d.rg_XingMingBianJiKuang, "改名");
    d.rg_XingBieZuHeKuang.rg_ZhiXuanZhongXiang(1);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    const std::string idcard = d.rg_ShenFenZhengBianJiKuang.Text();
    // An unchanged phone with an empty password sends password="" and no uskey.
    EXPECT_EQ(BodiesStartingWith("type=5002"),
              std::vector<std::string>{head + "phone=\"" + phone + "\",password=\"\",sex=\"1\",idcard=\"" + idcard +
                                       "\",names=\"" + api::Literal("改名") + "\"" + condition});
    EXPECT_TRUE(rg_LieBiaoXuShuaXin.IsSet());

    // A new phone needs the password.
    ClearBodies();
    d.rg_ShouJiHaoBianJiKuang.SetText("13900009999");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    // A new phone with an empty password is refused before anything is posted.
    EXPECT_EQ(LastBox().text, "修改手机号时请同时输入登录密码");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5002").empty());

    TypeText(d.rg_MiMaBianJiKuang, "newpw1");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    // Once a password is typed, the body carries the new phone, the password, and a uskey computed
    // from both.
    EXPECT_EQ(BodiesStartingWith("type=5002"),
              std::vector<std::string>{head + "phone=\"13900009999\",password=\"newpw1\",sex=\"1\",idcard=\"" + idcard +
                                       "\",names=\"" + api::Literal("改名") + "\",uskey=\"" +
                                       StaffKey("13900009999", "newpw1") + "\"" + condition});

    // The saved phone is the one to keep from now on: a rename needs no password.
    ClearBodies();
    d.rg_MiMaBianJiKuang.SetText("");
    d.rg_XingMingBianJiKuang.SetText("");
    TypeText(d.rg_XingMingBianJiKuang, "再改名");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    // The phone box still holds 13900009999, which now matches the saved phone, so no password is
    // asked for.
    EXPECT_NE(LastBox().text, "修改手机号时请同时输入登录密码");
    EXPECT_EQ(BodiesStartingWith("type=5002"),
              std::vector<std::string>{head + "phone=\"13900009999\",password=\"\",sex=\"1\",idcard=\"" + idcard +
                                       "\",names=\"" + api::Literal("再改名") + "\"" + condition});
    ClickCloseBox(d);
  });
  Click(page.rg_XiuGaiDangAnAnNiu);
  // The stored row reflects the last update only.
  const api::Node row = ServerRows("t_agent_userlist", "uid=\"" + uid + "\"").Element(0);
  EXPECT_EQ(row.Member("names").Text(), "再改名");
  EXPECT_EQ(row.Member("phone").Text(), "13900009999");
}

TEST_F(StaffDialogs, MoveSendsTheTickedIdsOnlyAndKeepsTheSourceChosen) {
  auto& page = OpenPage();
  auto& d = page.rg_RenYuanDiaoDongChuangKou;
  const std::string from = HidOf("销售一组");
  const std::string to = HidOf("销售二组");
  std::string late;
  RunInsideModal(d, [&] {
    EXPECT_EQ(d.Title(), "人员调动");
    // The source combo fills asynchronously with the fixture's 4 groups.
    ASSERT_TRUE(WaitUntil([&] { return d.rg_ZhuanChuFenZuKuang.ItemCount() == 4; }));
    // Linear search by shown text; returns -1 when no item matches.
    auto index_of = [&](plat::ui::ComboBox& c, const std::string& text) {
      for (int32_t i = 0; i < c.ItemCount(); ++i) {
        if (c.rg_QuXiangMuWenBen(i) == text) return i;
      }
      return -1;
    };
    // Both combos list the groups in the same order.
    ASSERT_EQ(index_of(d.rg_ZhuanRuFenZuKuang, "销售二组(5)"), index_of(d.rg_ZhuanChuFenZuKuang, "销售二组(5)"));

    // Nothing chosen.
    AnswerNextMessageBox(plat::ui::kIdOk);
    // With neither group chosen, the target check is the one that refuses.
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "请选择需要调入的分组！");

    d.rg_ZhuanChuFenZuKuang.rg_ZhiXuanZhongXiang(index_of(d.rg_ZhuanChuFenZuKuang, "销售一组(6)"));
    // The selection is set in code, so SelectionChanged is raised by hand to make the dialog load
    // the group's 6 rows.
    d.rg_ZhuanChuFenZuKuang.SelectionChanged.Raise(&d.rg_ZhuanChuFenZuKuang);
    ASSERT_TRUE(WaitUntil([&] { return d.rg_RenYuanLieBiao.rg_QuHangShu() == 6; }));
    // Loading the dialog's list leaves the page's list-refresh flag clear.
    EXPECT_FALSE(rg_LieBiaoXuShuaXin.IsSet());
    d.rg_ZhuanRuFenZuKuang.rg_ZhiXuanZhongXiang(index_of(d.rg_ZhuanRuFenZuKuang, "销售二组(5)"));
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "请选择列表中需要调动的人员信息！");

    // Someone adds a member to the source group after the list loaded.
    late = AddStaffOnServer(from, "后来者", "13912340009");
    Click(d.rg_QuanXuanAnNiu);
    Click(d.rg_FanXuanAnNiu);
    // Ticking all and then clicking rg_FanXuanAnNiu leaves no row ticked.
    for (int32_t r = 0; r < 6; ++r) EXPECT_FALSE(d.rg_RenYuanLieBiao.RowChecked(r));
    Click(d.rg_QuanXuanAnNiu);
    std::string ids;
    // Joins the uid in column 1 of each ticked row, for example uid="a" or uid="b".
    for (int32_t r = 0; r < 6; ++r) {
      ids += (r ? " or " : "") + std::string("uid=\"") + d.rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(r, 1) + "\"";
    }
    ClearBodies();
    // A wrong code sends nothing and keeps the ticks.
    NextCode();
    AnswerNextInputBox(1, "1");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "输入的验证码不正确,请重新输入！");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5002").empty());
    EXPECT_TRUE(d.rg_RenYuanLieBiao.RowChecked(0));

    // NextCode gives the code the dialog asks for next, so typing it passes the check.
    const int32_t code = NextCode();
    AnswerNextInputBox(1, std::to_string(code));
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    const auto shown = ShownModals();
    ASSERT_GE(shown.size(), 2u);
    // The confirmation is the second-to-last modal; the last is the result box. It names both
    // groups with their counts and the code.
    EXPECT_EQ(shown[shown.size() - 2].text,
              "将人员从分类：【销售一组(6)】调动至分类【销售二组(5)】,为了防止误操作,请输入验证码【" +
                  std::to_string(code) + "】是否确认本次操作？");
    // The condition limits the update to the ticked uids of this agent that are still in the
    // source group. The late member is therefore untouched.
    EXPECT_EQ(BodiesStartingWith("type=5002"),
              std::vector<std::string>{"type=5002&userkey=" + Key() + "&table=t_agent_userlist&value=rtypeid=\"" + to +
                                       "\"&condition=(" + ids + ")  and  agentid=\"" + Agent() + "\" and rtypeid=\"" +
                                       from + "\""});
    // The list shows what is left of the source group, which stays chosen.
    ASSERT_TRUE(WaitUntil([&] { return d.rg_RenYuanLieBiao.rg_QuHangShu() == 1; }));
    EXPECT_EQ(d.rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(0, 1), late);
    // The source combo's text is updated to the new count, and the target selection is cleared.
    // Both page refresh flags are set.
    ASSERT_TRUE(WaitUntil([&] { return d.rg_ZhuanChuFenZuKuang.Text() == "销售一组(1)"; }));
    EXPECT_EQ(d.rg_ZhuanRuFenZuKuang.rg_QuXuanZhongXiang(), -1);
    EXPECT_TRUE(rg_FenZuXuShuaXin.IsSet());
    EXPECT_TRUE(rg_LieBiaoXuShuaXin.IsSet());
    ClickCloseBox(d);
  });
  Click(page.rg_RenYuanDiaoDongAnNiu);
  EXPECT_EQ(StaffOf(from).Count(), 1);
  EXPECT_EQ(StaffOf(from).Element(0).Member("uid").Text(), late);
  // The target had 5 members and gains 6, giving 11.
  EXPECT_EQ(StaffOf(to).Count(), 11);
}

}  // namespace
}  // namespace brenvo::test

namespace brenvo::test {
namespace {

class MoveDialog : public StaffTest {
 protected:
  // Same search as the first move test: it returns the index of the item with the shown text, or
  // -1.
  static int32_t IndexOf(plat::ui::ComboBox& c, const std::string& text) {
    for (int32_t i = 0; i < c.ItemCount(); ++i) {
      if (c.rg_QuXiangMuWenBen(i) == text) return i;
    }
    return -1;
  }
  static void PickSource(rg_com_ZuJianBuJuLei::rg_ChuangKou_RenYuanDiaoDong& d, const std::string& text) {
    const int32_t i = IndexOf(d.rg_ZhuanChuFenZuKuang, text);
    // A failed ASSERT here returns only from this helper, so the calling test carries on.
    ASSERT_GE(i, 0) << text;
    d.rg_ZhuanChuFenZuKuang.rg_ZhiXuanZhongXiang(i);
    // Raising SelectionChanged makes the dialog load the chosen group's rows.
    d.rg_ZhuanChuFenZuKuang.SelectionChanged.Raise(&d.rg_ZhuanChuFenZuKuang);
  }
  static void PickTarget(rg_com_ZuJianBuJuLei::rg_ChuangKou_RenYuanDiaoDong& d, const std::string& text) {
    const int32_t i = IndexOf(d.rg_ZhuanRuFenZuKuang, text);
    ASSERT_GE(i, 0) << text;
    // Only the selection is set; the target's change event is not raised.
    d.rg_ZhuanRuFenZuKuang.rg_ZhiXuanZhongXiang(i);
  }
};

// Another source is picked, and the move confirmed before its list arrives: the
// ticked rows are still those of the first group, and the prompt names it.
TEST_F(MoveDialog, ThePromptNamesTheGroupWhoseRowsAreTicked) {
  auto& page = OpenPage();
  auto& d = page.rg_RenYuanDiaoDongChuangKou;
  const std::string from = HidOf("销售一组");
  const std::string later = HidOf("销售二组");
  const std::string to = HidOf("客服组");
  Gate later_list;  // the list of the later group waits here
  // Passes every body to the real server (nullopt), except the staff-list query for the later
  // group, which first waits at the gate.
  SetAnswer([&](const std::string& body) -> std::optional<std::string> {
    if (body.find("table=t_agent_userlist&field=*") == std::string::npos ||
        body.find("rtypeid=\"" + later + "\"") == std::string::npos) {
      return std::nullopt;
    }
    later_list.Wait();
    return std::nullopt;
  });
  RunInsideModal(d, [&] {
    ASSERT_TRUE(WaitUntil([&] { return d.rg_ZhuanChuFenZuKuang.ItemCount() == 4; }));
    PickSource(d, "销售一组(6)");
    ASSERT_TRUE(WaitUntil([&] { return d.rg_RenYuanLieBiao.rg_QuHangShu() == 6; }));
    Click(d.rg_QuanXuanAnNiu);
    PickSource(d, "销售二组(5)");
    // Once the query has reached the gate, the later group's list is known to be pending.
    ASSERT_TRUE(WaitUntil([&] { return later_list.Arrived() > 0; }));
    PickTarget(d, "客服组(3)");
    // The combo already shows the later group while the ticked rows still belong to the first.
    EXPECT_EQ(d.rg_ZhuanChuFenZuKuang.Text(), "销售二组(5)");
    ClearBodies();
    const int32_t code = NextCode();
    AnswerNextInputBox(1, std::to_string(code));
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    const auto shown = ShownModals();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2].text,
              "将人员从分类：【销售一组(6)】调动至分类【客服组(3)】,为了防止误操作,请输入验证码【" +
                  std::to_string(code) + "】是否确认本次操作？");
    const auto updates = BodiesStartingWith("type=5002");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_NE(updates[0].find("value=rtypeid=\"" + to + "\"&condition=(uid="), std::string::npos) << updates[0];
    // The update moves rows out of the first group's hid, the group the ticked rows came from.
    EXPECT_NE(updates[0].find(" and rtypeid=\"" + from + "\""), std::string::npos) << updates[0];
    // Releases the held query after the move has been posted.
    later_list.Open();
    // The list shows what is left of the group the rows came from.
    ASSERT_TRUE(WaitUntil([&] { return d.rg_ZhuanChuFenZuKuang.Text() == "销售一组(0)"; }));
    EXPECT_EQ(d.rg_RenYuanLieBiao.rg_QuHangShu(), 0);
    ClickCloseBox(d);
  });
  Click(page.rg_RenYuanDiaoDongAnNiu);
  later_list.Open();
  SetAnswer(nullptr);
  EXPECT_EQ(StaffOf(from).Count(), 0);
  EXPECT_EQ(StaffOf(later).Count(), 5);
  // 客服组 had 3 members and gains the 6 moved ones, giving 9. The later group keeps its 5.
  EXPECT_EQ(StaffOf(to).Count(), 9);
}

// Ticked rows whose uid is no id are named, and nothing is sent while any is ticked.
TEST_F(MoveDialog, TickedRowsWithoutAUsableIdAreNamedAndNothingIsSent) {
  auto& page = OpenPage();
  auto& d = page.rg_RenYuanDiaoDongChuangKou;
  const std::string hid = HidOf("客服组");
  const std::string uid = StaffOf(hid).Element(0).Member("uid").Text();
  // Replaces the 客服组 staff list with three rows: one real uid and two unusable ids, the last of
  // which has an empty name.
  SetAnswer([&](const std::string& body) -> std::optional<std::string> {
    if (body.find("table=t_agent_userlist&field=*") == std::string::npos ||
        body.find("rtypeid=\"" + hid + "\"") == std::string::npos) {
      return std::nullopt;
    }
    return R"({"5001":{"code":"0","msg":"","dataoA":[{"uid":")" + uid +
           R"(","names":"好人","phone":"1"},{"uid":"12x","names":"坏人","phone":"2"},)"
           R"({"uid":"99999999999","names":"","phone":"3"}]}})";
  });
  RunInsideModal(d, [&] {
    ASSERT_TRUE(WaitUntil([&] { return d.rg_ZhuanChuFenZuKuang.ItemCount() == 4; }));
    PickSource(d, "客服组(3)");
    ASSERT_TRUE(WaitUntil([&] { return d.rg_RenYuanLieBiao.rg_QuHangShu() == 3; }));
    PickTarget(d, "回访组(4)");
    ClearBodies();
    const struct {
      std::vector<int32_t> ticked;
      std::string box;
    } cases[] = {
        {{0, 1, 2}, "下列人员的id无效,无法调动：坏人、第3行"},
        {{1}, "下列人员的id无效,无法调动：坏人"},
        {{2}, "下列人员的id无效,无法调动：第3行"},
    };
    // Each case first clicks rg_FanXuanAnNiu, so only its listed rows end up ticked. The expected
    // text names the bad rows in row order and skips the good one. A bad row with an empty name is
    // named by its row number.
    for (const auto& c : cases) {
      Click(d.rg_FanXuanAnNiu);
      for (int32_t row : c.ticked) d.rg_RenYuanLieBiao.SetRowChecked(row, true);
      // Clearing the records lets the count below show that exactly one box appeared, so the code
      // prompt was never reached.
      plat::ui::ClearModalRecords();
      AnswerNextMessageBox(plat::ui::kIdOk);
      AnswerNextInputBox(0, "");  // should the move go on to the code, it is cancelled
      Click(d.rg_QueRenAnNiu);
      // Drops the unused input answer so it cannot carry into the next case.
      plat::ui::ClearModalAnswers();
      ASSERT_EQ(ShownModals().size(), 1u) << c.box;
      EXPECT_EQ(LastBox().text, c.box);
      EXPECT_EQ(LastBox().caption, "友情提示");
    }
    // The good row alone goes on to the confirmation.
    Click(d.rg_FanXuanAnNiu);
    d.rg_RenYuanLieBiao.SetRowChecked(0, true);
    // The code prompt is cancelled, so the move stops after the confirmation. Its caption matches
    // the dialog title.
    AnswerNextInputBox(0, "");
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().caption, "人员调动");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5002").empty());
    ClickCloseBox(d);
  });
  Click(page.rg_RenYuanDiaoDongAnNiu);
  SetAnswer(nullptr);
  WaitForIdleWorkers();
  // The faked list sent no update, so the group still holds its 3 stored members.
  EXPECT_EQ(StaffOf(hid).Count(), 3);
}

}  // namespace
}  // namespace brenvo::test
