/*
 * Drives the number page's two modal dialogs, the one that adds a category and the one that moves
 * every number of one category into another, through the whole program and the server the fixture
 * posts to. Each test opens the page with OpenNumbers, acts inside the dialog through InsideModal,
 * answers each message box before the click that raises it, and then checks the exact posted
 * bodies and the server's rows. A successful add or move sets the shared flag rg_FenZuXuShuaXin.
 * Focusing the page later runs the refresh handler, which reloads the tree and clears the flag.
 */
#include <string>
#include <vector>

#include "shell/api/api.h"
#include "tests/numbers/numbers_fixture.h"

namespace brenvo::test {
namespace {

using rg_com_HaoMaKuBuJuLei::rg_ChuangKou_HaoMaFenLeiDiaoDong;
using rg_com_HaoMaKuBuJuLei::rg_ChuangKou_XinZengHaoMaFenLei;

// Adds to the number fixture only a lookup for the combo boxes of the move dialog.
class NumberDialogs : public NumbersTest {
 protected:
  // Items read as name(count), for example "活动报名(120)", so matching the name plus "(" at position
  // 0 keeps one name from matching a longer one that only starts with it; -1 means no item has the
  // name.
  static int32_t ItemOf(plat::ui::ComboBox& c, const std::string& name) {
    for (int32_t i = 0; i < c.ItemCount(); ++i) {
      if (c.rg_QuXiangMuWenBen(i).rfind(name + "(", 0) == 0) return i;
    }
    return -1;
  }
};

TEST_F(NumberDialogs, AddCategoryKeepsQuoteAndCommaAndTheRefreshHandlerShowsIt) {
  Page& p = OpenNumbers();
  auto& d = p.rg_XinZengFenLeiChuangKou;
  std::string serial;
  // The lambda runs while the dialog is modal, so every check on its boxes happens before it
  // closes.
  InsideModal(d, [&] {
    EXPECT_EQ(d.Title(), "新增号码分类");
    // The serial is read before any attempt: the refused attempt must leave it as it was, and the
    // insert must carry this exact value.
    serial = d.rg_SuiJiIDBianJiKuang.Text();
    EXPECT_EQ(serial.size(), 10u) << serial;
    EXPECT_FALSE(d.rg_SuiJiIDBianJiKuang.Enabled());

    // Too short: nothing is sent.
    TypeText(d.rg_FenLeiMingChengBianJiKuang, "a");
    // Answered in advance so that the click, which shows a box, can return.
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_XinZengAnNiu);
    EXPECT_EQ(LastBox().text, "请输入分类名称,长度不能低于2个字。");
    EXPECT_EQ(LastBox().caption, "友情提醒");
    // Waiting for the workers first means a post sent in the background would already have been
    // recorded when the bodies are checked.
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5004").empty());
    EXPECT_EQ(d.rg_SuiJiIDBianJiKuang.Text(), serial);

    // Typed after the "a" already in the box, so the name becomes a"b,c: one quote and one comma
    // that the value list also uses as delimiters.
    TypeText(d.rg_FenLeiMingChengBianJiKuang, "\"b,c");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_XinZengAnNiu);
    EXPECT_EQ(LastBox().caption, "友情提醒");
    // After a successful add the name box is emptied and the serial box is filled again, ready for
    // the next category.
    EXPECT_EQ(d.rg_FenLeiMingChengBianJiKuang.Text(), "");
    EXPECT_NE(d.rg_SuiJiIDBianJiKuang.Text(), "");
    EXPECT_TRUE(rg_FenZuXuShuaXin.IsSet());
  });
  const auto inserts = BodiesStartingWith("type=5004");
  ASSERT_EQ(inserts.size(), 1u);
  // The quote goes out as %5C%22, a backslash then the quote, and the comma as %2C, so "a\"b,c"
  // cannot end the quoted value or split it into two fields.
  EXPECT_EQ(inserts[0], "type=5004&userkey=" + Key() + "&table=t_numberType&field=serialnumber,agentid,names&value=\"" +
                            serial + "\",\"" + Agent() + "\",\"a%5C%22b%2Cc\"");
  const api::Node rows = ServerRows("t_numberType", "serialnumber=\"" + serial + "\"");
  ASSERT_EQ(rows.Count(), 1);
  // The server stores the name without the escapes.
  EXPECT_EQ(rows.Element(0).Member("names").Text(), "a\"b,c");

  // The refresh handler, run by focusing the page in code, reloads the tree
  // with the new category (a user's focus: tests/display).
  p.SetFocus();
  // The tree reloads asynchronously, so the check waits for the node to appear.
  ASSERT_TRUE(WaitUntil([&] { return NodeOf(p, "a\"b,c") >= 0; }));
  EXPECT_FALSE(rg_FenZuXuShuaXin.IsSet());
}

// A serial that is already taken is refused: nothing is inserted, the typed name stays, and the
// dialog replaces the serial.
TEST_F(NumberDialogs, DuplicateSerialIsRefusedAndTheNameStays) {
  Page& p = OpenNumbers();
  auto& d = p.rg_XinZengFenLeiChuangKou;
  const api::Node existing = ServerRows("t_numberType", "names=\"新客户\"");
  // Borrows the serial of a demo category so that the insert collides with it.
  const std::string taken = existing.Element(0).Member("serialnumber").Text();
  ASSERT_FALSE(taken.empty());
  InsideModal(d, [&] {
    // SetText writes the serial even though the box is disabled for the user.
    d.rg_SuiJiIDBianJiKuang.SetText(taken);
    TypeText(d.rg_FenLeiMingChengBianJiKuang, "重复分类");
    // Clears earlier records so that ShownModals holds only what this click shows.
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_XinZengAnNiu);
    const auto shown = ShownModals();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "友情提醒");
    EXPECT_FALSE(shown[0].text.empty());
    EXPECT_EQ(d.rg_FenLeiMingChengBianJiKuang.Text(), "重复分类");
    // The serial is replaced even on a refusal, so a second try does not collide again.
    EXPECT_NE(d.rg_SuiJiIDBianJiKuang.Text(), taken);
  });
  WaitForIdleWorkers();
  // A refused add leaves the flag unset, so no tree reload is asked for.
  EXPECT_FALSE(rg_FenZuXuShuaXin.IsSet());
  EXPECT_EQ(ServerRows("t_numberType", "names=\"重复分类\"").Count(), 0);
}

TEST_F(NumberDialogs, MoveNumbersBetweenCategoriesAndTheRefreshHandlerShowsTheCounts) {
  Page& p = OpenNumbers();
  auto& d = p.rg_FenLeiDiaoDongChuangKou;
  const std::string source = TidOf("活动报名");
  const std::string target = TidOf("待回访");
  InsideModal(d, [&] {
    EXPECT_EQ(d.Title(), "号码分类调动");
    // Both lists load asynchronously, one item for each of the four demo categories.
    ASSERT_TRUE(WaitUntil(
        [&] { return d.rg_YuanFenLeiZuHeKuang.ItemCount() == 4 && d.rg_MuBiaoFenLeiZuHeKuang.ItemCount() == 4; }));
    // Both lists follow the tree's order, newest first, with each count in parentheses.
    EXPECT_EQ(d.rg_YuanFenLeiZuHeKuang.rg_QuXiangMuWenBen(0), "活动报名(120)");
    EXPECT_EQ(d.rg_MuBiaoFenLeiZuHeKuang.rg_QuXiangMuWenBen(1), "待回访(180)");

    // Each list must have a choice; Cancel sends nothing.
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "请选择需要调动的分类");
    d.rg_YuanFenLeiZuHeKuang.rg_ZhiXuanZhongXiang(ItemOf(d.rg_YuanFenLeiZuHeKuang, "活动报名"));
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "请选择调动至的分类");
    d.rg_MuBiaoFenLeiZuHeKuang.rg_ZhiXuanZhongXiang(ItemOf(d.rg_MuBiaoFenLeiZuHeKuang, "待回访"));
    // Cancelling the confirmation sends no update.
    AnswerNextMessageBox(plat::ui::kIdCancel);
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "请注意,是否确认调动分类下所有号码？");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5002").empty());

    // Two answers: one for the confirmation and one for the result box.
    AnswerNextMessageBox(plat::ui::kIdOk);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(d.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().caption, "友情提示");
    EXPECT_TRUE(rg_FenZuXuShuaXin.IsSet());
    // Both lists reload with the counts the server now gives.
    ASSERT_TRUE(WaitUntil([&] {
      return d.rg_YuanFenLeiZuHeKuang.rg_QuXiangMuWenBen(0) == "活动报名(0)" &&
             d.rg_MuBiaoFenLeiZuHeKuang.rg_QuXiangMuWenBen(1) == "待回访(300)";
    }));
    // After the reload neither list keeps a selection.
    EXPECT_EQ(d.rg_YuanFenLeiZuHeKuang.rg_QuXuanZhongXiang(), -1);
    EXPECT_EQ(d.rg_MuBiaoFenLeiZuHeKuang.rg_QuXuanZhongXiang(), -1);
  });
  const auto updates = BodiesStartingWith("type=5002");
  ASSERT_EQ(updates.size(), 1u);
  // One update retags the numbers: the value sets tid to the target and the condition picks the
  // source tid and this merchant's agentid.
  EXPECT_EQ(updates[0], "type=5002&userkey=" + Key() + "&table=t_numberlist&value=tid=\"" + target +
                            "\"&condition=tid=\"" + source + "\" and  agentid=\"" + Agent() + "\"");
  EXPECT_EQ(CountOn("tid=\"" + source + "\""), 0);
  EXPECT_EQ(CountOn("tid=\"" + target + "\""), 300);

  // The refresh handler, run by focusing the page in code, reloads the tree
  // with the new counts (a user's focus: tests/display).
  p.SetFocus();
  ASSERT_TRUE(WaitUntil([&] {
    return NodeOf(p, "活动报名") >= 0 && NodeText(p, NodeOf(p, "活动报名")) == "活动报名(0)" &&
           NodeText(p, NodeOf(p, "待回访")) == "待回访(300)";
  }));
}

// A move into a category that belongs to another merchant changes nothing on the server.
TEST_F(NumberDialogs, MoveIntoAnotherMerchantsCategoryIsRefusedByTheServer) {
  Page& p = OpenNumbers();
  // Another merchant with a category of its own.
  const std::string phone = "13911112222";
  // type=1001 registers a second merchant, and code "0" marks success.
  ASSERT_NE(PostToServer("type=1001&phone=" + phone + "&password=other123&names=别家商户&address=某地某街&tel=" +
                         phone + "&creditnumber=123456789012345678")
                .find("\"code\":\"0\""),
            std::string::npos);
  // Login supplies the key and agentid under which the foreign category is created.
  const api::Result other = api::Login(phone, "other123");
  ASSERT_TRUE(other.Ok());
  const std::string other_key = other.reply.Member("tempkey").Text();
  const std::string added =
      PostToServer("type=5004&userkey=" + other_key +
                   "&table=t_numberType&field=serialnumber,agentid,names&value=\"1700000001\",\"" +
                   other.reply.Member("agentid").Text() + "\",\"别家分类\"");
  ASSERT_NE(added.find("\"code\":\"0\""), std::string::npos) << added;
  // page=-1 and num=0 ask for every row unpaged, and the rows sit under 5001.dataoA.
  const api::Node theirs =
      api::Parse(PostToServer("type=5001&userkey=" + other_key +
                              "&table=t_numberType&field=*&condition=names=\"别家分类\"&sort=&page=-1&num=0"))
          .At("//5001.dataoA");
  const std::string foreign = theirs.Element(0).Member("tid").Text();
  ASSERT_FALSE(foreign.empty());

  auto& d = p.rg_FenLeiDiaoDongChuangKou;
  const std::string source = TidOf("活动报名");
  InsideModal(d, [&] {
    ASSERT_TRUE(WaitUntil([&] { return d.rg_YuanFenLeiZuHeKuang.ItemCount() == 4; }));
    // The dialog lists only this merchant's four categories, so the foreign one can only be
    // reached by calling the move method directly.
    EXPECT_EQ(ItemOf(d.rg_YuanFenLeiZuHeKuang, "别家分类"), -1);
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    // Called with the foreign tid as the target. The single box that results shows the server's
    // refusal.
    d.rg_DiaoDongFenLeiHaoMa(std::stoi(source), std::stoi(foreign));
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_FALSE(LastBox().text.empty());
  });
  WaitForIdleWorkers();
  // The source keeps all 120 numbers.
  EXPECT_EQ(CountOn("tid=\"" + source + "\""), 120);
}

}  // namespace
}  // namespace brenvo::test
