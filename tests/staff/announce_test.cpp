/*
 * Tests of the announcement window against the relay fixture. MerchantWithStaff signs up a fresh
 * merchant, logs in, and creates one group and its staff rows, keeping each assigned uid. Each
 * test then opens rg_ChuangKou_FaBuXiaoXi inside a modal run and waits for the staff list and the
 * message list to load. It then checks the boxes shown, the request bodies recorded, and the rows
 * the server holds. In these bodies, type 5001 queries, 5003 deletes and 5004 inserts. SetAnswer
 * swaps in chosen replies, and returning nullopt lets the real server answer. UseClock fixes the
 * window's clock, so the announcement id can be predicted.
 */
#include <QHeaderView>
#include <QTableView>

#include <ctime>
#include <string>
#include <vector>

#include "platform/ui/native.h"
#include "shell/api/api.h"
#include "staff/announce_window.h"
#include "tests/support/gate.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {
namespace {

using rg_com_FaBuXiaoXi::rg_ChuangKou_FaBuXiaoXi;

// These are the sign-up phone, password and merchant name used by MerchantWithStaff. kMerchant is
// also the publisher name expected in the fabuzhe column.
constexpr const char kPhone[] = "13911110000";
constexpr const char kPassword[] = "abc123456";
constexpr const char kMerchant[] = "公告商户";
// UseClock returns kMoment from the window's clock, so rg_GongGaoBianHaoAt(kMoment) gives the
// snaid that a publish will carry.
constexpr std::time_t kMoment = 1765000000;  // the clock of the tests

// A staff member's name, paired with the uid the server assigned, kept as text.
struct Staff {
  std::string names;
  std::string uid;
};

class Announce : public RelayTest {
 protected:
  // Builds the prefix every body starts with: the type code, the session key from Key(), and the
  // table. Tests match recorded bodies against this prefix.
  std::string Head(int code, const std::string& table) const {
    return "type=" + std::to_string(code) + "&userkey=" + Key() + "&table=" + table;
  }

  // Any reply without "code":"0" fails with both the body and the reply printed. An ASSERT inside
  // this void helper returns only from Post, and the calling test carries on.
  void Post(const std::string& body) {
    const std::string reply = PostToServer(body);
    ASSERT_NE(reply.find("\"code\":\"0\""), std::string::npos) << body << "\n" << reply;
  }

  // A new merchant with one group holding the given staff, logged in.
  std::vector<Staff> MerchantWithStaff(const std::vector<std::string>& names) {
    // The same sign-up body the sign-up window sends, including its leading space, so each test
    // starts from a merchant with no other data.
    Post(std::string(" type=1001&phone=") + kPhone + "&password=" + kPassword + "&names=" + rg_URLBianMa(kMerchant) +
         "&address=" + rg_URLBianMa("某市某路1号") + "&tel=13911112222&creditnumber=110101199001011234");
    LogInAs(kPhone, kPassword);
    // Inserts a single group with serial number 1. Its hid is then read back, and every staff row
    // is placed in it.
    Post(Head(5004, "t_agent_userlist_type") + "&field=serialnumber,agentid,names&value=\"1\",\"" + Agent() + "\",\"" +
         rg_URLBianMa("一组") + "\"");
    // A new merchant has only this one group, so the first row holds its hid.
    const std::string hid = ServerRows("t_agent_userlist_type", "agentid=\"" + Agent() + "\"").At("//[0].hid").Text();
    std::vector<Staff> staff;
    for (size_t i = 0; i < names.size(); ++i) {
      // The phone for staff i is "1370000000" followed by i, giving 13700000000, 13700000001 and
      // so on. These stay 11 digits only while i is under 10.
      Post(Head(5004, "t_agent_userlist") + "&field=agentid,rtypeid,phone,password,sex,idcard,names,status&value=\"" +
           Agent() + "\",\"" + hid + "\",\"1370000000" + std::to_string(i) + "\",\"123456\",\"0\",\"\",\"" +
           rg_URLBianMa(names[i]) + "\",\"0\"");
      const api::Node rows = ServerRows("t_agent_userlist", "agentid=\"" + Agent() + "\"");
      // The new uid is taken from the last row of the reply. This relies on the server listing the
      // row just inserted last.
      staff.push_back({names[i], rows.Element(rows.Count() - 1).Member("uid").Text()});
    }
    // Setup bodies are cleared, so the tests see only the bodies the window sends.
    ClearBodies();
    return staff;
  }

  static void UseClock(rg_ChuangKou_FaBuXiaoXi& w) {
    // Replaces the window's clock, so snaid is derived from kMoment rather than the real time.
    w.rg_ShiZhong = [] { return kMoment; };
  }
  static bool WaitForStaff(rg_ChuangKou_FaBuXiaoXi& w, int32_t items) {
    // Polls until the item count is exactly the given number, so it can also wait for an empty
    // list.
    return WaitUntil([&] { return w.rg_RenYuanXuanZeKuang.rg_QuXuanXiangShu() == items; });
  }
  static bool WaitForMessages(rg_ChuangKou_FaBuXiaoXi& w, int32_t rows) {
    return WaitUntil([&] { return w.rg_XiaoXiLieBiaoKuang.rg_QuHangShu() == rows; });
  }
  static void Type(rg_ChuangKou_FaBuXiaoXi& w, const std::string& title, const std::string& content) {
    w.rg_BiaoTiKuang.SetText(title);
    w.rg_NeiRongKuang.SetText(content);
  }
  // Clicks "立即发送" and waits until the sending has ended.
  static void Send(rg_ChuangKou_FaBuXiaoXi& w) {
    // The button is found in the window before clicking. The helper waits both for Sending to end
    // and for the workers to go idle, so every body the publish sent has been recorded.
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_LiJiFaSongAnNiu));
    EXPECT_TRUE(WaitUntil([&] { return !w.Sending(); }));
    WaitForIdleWorkers();
  }
  std::vector<std::string> RecipientInserts() const {
    // Recipient inserts are matched by their full prefix. Head(5004, "t_message") alone would also
    // match these rows, because that table name starts with t_message.
    return BodiesStartingWith(Head(5004, "t_message_send_userlist"));
  }
  std::vector<std::string> Texts(const std::vector<plat::ui::ModalRecord>& boxes) {
    std::vector<std::string> out;
    // Joins caption and text with "|", so one string comparison checks both.
    for (const auto& b : boxes) out.push_back(b.caption + "|" + b.text);
    return out;
  }
};

// Staff must appear in creation order, unchecked, with each uid as the item's data. The message
// list has four titled columns with fixed widths, and its time cell holds 19 characters. Each list
// is loaded by exactly one query, with page -1 and num 0.
TEST_F(Announce, OpeningLoadsStaffOldestFirstAndAnnouncementsWithTheirColumns) {
  const auto staff = MerchantWithStaff({"张一", "王二", "李三"});
  Post(Head(5004, "t_message") + "&field=agentid,bt,nr,fabuzhe,snaid&value=\"" + Agent() + "\",\"" +
       rg_URLBianMa("旧公告") + "\",\"" + rg_URLBianMa("内容") + "\",\"x\",\"42\"");
  // The old announcement's insert is cleared, so only the window's two load queries remain.
  ClearBodies();
  rg_ChuangKou_FaBuXiaoXi w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForStaff(w, 3));
    ASSERT_TRUE(WaitForMessages(w, 1));
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(w.rg_RenYuanXuanZeKuang.ItemText(i), staff[static_cast<size_t>(i)].names);
      EXPECT_EQ(std::to_string(w.rg_RenYuanXuanZeKuang.rg_QuXuanXiangShuJu(i)), staff[static_cast<size_t>(i)].uid);
      EXPECT_EQ(w.rg_RenYuanXuanZeKuang.rg_QuGouXuanZhuangTai(i), 0);
    }
    auto* view = qobject_cast<QTableView*>(plat::ui::detail::Access::Native(w.rg_XiaoXiLieBiaoKuang));
    ASSERT_NE(view, nullptr);
    const char* titles[] = {"snaid", "标题", "内容", "创建时间"};
    const int widths[] = {80, 150, 100, 150};
    ASSERT_EQ(w.rg_XiaoXiLieBiaoKuang.ColumnCount(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString().toStdString(), titles[i]);
      EXPECT_EQ(view->horizontalHeader()->sectionSize(i), widths[i]);
    }
    EXPECT_EQ(w.rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 0), "42");
    EXPECT_EQ(w.rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 1), "旧公告");
    EXPECT_EQ(w.rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 2), "内容");
    EXPECT_EQ(w.rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 3).size(), 19u);
    EXPECT_EQ(w.Title(), "发布公告至");
  });
  const std::string condition = "&field=*&condition=agentid=\"" + Agent() + "\"";
  EXPECT_EQ(
      BodiesStartingWith(Head(5001, "t_agent_userlist")),
      std::vector<std::string>{Head(5001, "t_agent_userlist") + condition + "&sort=creationtime ASC&page=-1&num=0"});
  EXPECT_EQ(BodiesStartingWith(Head(5001, "t_message")),
            std::vector<std::string>{Head(5001, "t_message") + condition + "&sort=creationtime DESC&page=-1&num=0"});
}

// Item 2 is marked before item 0, yet the recipient rows come out in list order: staff[0], then
// staff[2]. The title and content hold a quote, &, CR LF and %, to check api::Literal in the body
// and the exact text stored. After success the boxes are emptied, the list is not reloaded and the
// send button is enabled again.
TEST_F(Announce, PublishingToTwoOfThreeStoresTheAnnouncementAndTwoRecipientsInListOrder) {
  const auto staff = MerchantWithStaff({"张一", "王二", "李三"});
  rg_ChuangKou_FaBuXiaoXi w;
  UseClock(w);
  const std::string snaid = rg_com_FaBuXiaoXi::rg_GongGaoBianHaoAt(kMoment);
  const std::string title = "通知 \"甲\"&1";
  const std::string content = "第一行\r\n第二行 100%";
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForStaff(w, 3));
    ASSERT_TRUE(WaitForMessages(w, 0));
    w.rg_RenYuanXuanZeKuang.rg_ZhiGouXuan(2, 1);
    w.rg_RenYuanXuanZeKuang.rg_ZhiGouXuan(0, 1);
    Type(w, title, content);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Send(w);
    EXPECT_EQ(Texts(ShownModals()), std::vector<std::string>{"友情提示|发布公告成功"});
    EXPECT_EQ(w.rg_BiaoTiKuang.Text(), "");
    EXPECT_EQ(w.rg_NeiRongKuang.Text(), "");
    EXPECT_EQ(w.rg_XiaoXiLieBiaoKuang.rg_QuHangShu(), 0) << "the list is not reloaded after a publish";
    EXPECT_TRUE(w.rg_LiJiFaSongAnNiu.Enabled());
  });
  // The expected id is kMoment's local time read back by mktime with daylight saving forced off.
  // In a zone with no daylight saving at kMoment, this is simply "1765000000".
  EXPECT_EQ(snaid, std::to_string(static_cast<int64_t>([] {
              std::time_t t = kMoment;
              std::tm tm{};
              localtime_r(&t, &tm);
              tm.tm_isdst = 0;
              return std::mktime(&tm);
            }())));
  // The trailing & in "t_message&" keeps recipient inserts out of this match.
  EXPECT_EQ(BodiesStartingWith(Head(5004, "t_message&")),
            std::vector<std::string>{Head(5004, "t_message") + "&field=agentid,bt,nr,fabuzhe,snaid&value=\"" + Agent() +
                                     "\",\"" + api::Literal(title) + "\",\"" + api::Literal(content) + "\",\"" +
                                     rg_URLBianMa(kMerchant) + "\",\"" + snaid + "\""});
  const std::vector<std::string> expected = {
      Head(5004, "t_message_send_userlist") + "&field=agentid,snaid,uid&value=\"" + Agent() + "\",\"" + snaid +
          "\",\"" + staff[0].uid + "\"",
      Head(5004, "t_message_send_userlist") + "&field=agentid,snaid,uid&value=\"" + Agent() + "\",\"" + snaid +
          "\",\"" + staff[2].uid + "\""};
  EXPECT_EQ(RecipientInserts(), expected);
  // The only t_message query is the load at opening, which confirms the publish did not reload the
  // list.
  EXPECT_EQ(BodiesStartingWith(Head(5001, "t_message")).size(), 1u);

  const api::Node message = ServerRows("t_message", "agentid=\"" + Agent() + "\"");
  ASSERT_EQ(message.Count(), 1);
  EXPECT_EQ(message.At("//[0].snaid").Text(), snaid);
  EXPECT_EQ(message.At("//[0].bt").Text(), title);
  EXPECT_EQ(message.At("//[0].nr").Text(), content);
  EXPECT_EQ(message.At("//[0].fabuzhe").Text(), kMerchant);
  const api::Node recipients = ServerRows("t_message_send_userlist", "agentid=\"" + Agent() + "\"");
  ASSERT_EQ(recipients.Count(), 2);
  EXPECT_EQ(recipients.At("//[0].uid").Text(), staff[0].uid);
  EXPECT_EQ(recipients.At("//[1].uid").Text(), staff[2].uid);
  EXPECT_EQ(recipients.At("//[1].snaid").Text(), snaid);
}

// Marks that end up empty, and a merchant without staff, publish the announcement alone.
TEST_F(Announce, NoRecipientMarkedOrNoStaffSendsTheAnnouncementAlone) {
  // Two clicks on 全选 leave both items checked, so it does not toggle. Two clicks on 反选 then leave
  // none checked. An empty mark set still publishes, with no recipient rows.
  MerchantWithStaff({"张一", "王二"});
  rg_ChuangKou_FaBuXiaoXi w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForStaff(w, 2));
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_QuanXuanAnNiu));
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_QuanXuanAnNiu));
    EXPECT_EQ(w.rg_RenYuanXuanZeKuang.rg_QuGouXuanZhuangTai(0) + w.rg_RenYuanXuanZeKuang.rg_QuGouXuanZhuangTai(1), 2);
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_FanXuanAnNiu));
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_FanXuanAnNiu));
    EXPECT_EQ(w.rg_RenYuanXuanZeKuang.rg_QuGouXuanZhuangTai(0) + w.rg_RenYuanXuanZeKuang.rg_QuGouXuanZhuangTai(1), 0)
        << "反选 clears every mark, it does not invert them";
    Type(w, "t", "c");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Send(w);
    EXPECT_EQ(LastBox().text, "发布公告成功");
  });
  EXPECT_EQ(BodiesStartingWith(Head(5004, "t_message&")).size(), 1u);
  EXPECT_TRUE(RecipientInserts().empty());

  // Every staff member deleted: the list is empty and publishing still works.
  const api::Node rows = ServerRows("t_agent_userlist", "agentid=\"" + Agent() + "\"");
  std::vector<std::string> uids;
  for (int32_t i = 0; i < rows.Count(); ++i) uids.push_back(rows.Element(i).Member("uid").Text());
  for (const std::string& uid : uids)
    Post(Head(5003, "t_agent_userlist") + "&condition=uid=\"" + uid + "\" and agentid=\"" + Agent() + "\"");
  ClearBodies();
  plat::ui::ClearModalRecords();
  // The clock moves 5 seconds, so the second announcement gets a different snaid from the first
  // and is not refused as a duplicate.
  w.rg_ShiZhong = [] { return kMoment + 5; };
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitUntil([&] { return BodiesStartingWith(Head(5001, "t_agent_userlist")).size() == 1; }));
    ASSERT_TRUE(WaitForStaff(w, 0));
    Type(w, "t2", "c2");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Send(w);
    EXPECT_EQ(LastBox().text, "发布公告成功");
  });
  EXPECT_TRUE(RecipientInserts().empty());
  EXPECT_EQ(ServerRows("t_message", "agentid=\"" + Agent() + "\"").Count(), 2);
}

// 王二 is deleted after the list has loaded, so the server refuses that insert. All three inserts
// are still sent, two rows are stored, and the final box gives the counts and names 王二.
TEST_F(Announce, ARecipientRefusedByTheServerIsCountedAndNamedInTheFinalBox) {
  const auto staff = MerchantWithStaff({"张一", "王二", "李三"});
  rg_ChuangKou_FaBuXiaoXi w;
  UseClock(w);
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForStaff(w, 3));
    // 王二 leaves after the list was loaded.
    Post(Head(5003, "t_agent_userlist") + "&condition=uid=\"" + staff[1].uid + "\" and agentid=\"" + Agent() + "\"");
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_QuanXuanAnNiu));
    Type(w, "t", "c");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Send(w);
    EXPECT_EQ(LastBox().text, "发布公告成功\n接收人员已保存 2 位，未保存 1 位：王二");
    EXPECT_EQ(LastBox().caption, "友情提示");
  });
  EXPECT_EQ(RecipientInserts().size(), 3u) << "the rows after a failed one are still sent";
  const api::Node recipients = ServerRows("t_message_send_userlist", "agentid=\"" + Agent() + "\"");
  ASSERT_EQ(recipients.Count(), 2);
  EXPECT_EQ(recipients.At("//[0].uid").Text(), staff[0].uid);
  EXPECT_EQ(recipients.At("//[1].uid").Text(), staff[2].uid);
}

// A uid that is not a 32-bit decimal id never travels as 0: its row is not
// sent and the staff member is named as not stored.
TEST_F(Announce, AStaffMemberWithoutAValidUidIsNotSentAndIsNamed) {
  MerchantWithStaff({"张一"});
  const std::string real = ServerRows("t_agent_userlist", "agentid=\"" + Agent() + "\"").At("//[0].uid").Text();
  // Fakes only the staff query, matched by a type=5001 prefix and "table=t_agent_userlist&". The &
  // keeps t_agent_userlist_type out of the match. The four entries are: the real uid, "abc",
  // "99999999999" (11 digits, beyond any 32-bit value), and one with no uid. Only the real one may
  // be sent.
  SetAnswer([&](const std::string& body) -> std::optional<std::string> {
    if (body.find("table=t_agent_userlist&") == std::string::npos || body.rfind("type=5001", 0) != 0)
      return std::nullopt;
    return R"({"5001":{"code":"0","msg":"","dataoA":[{"uid":")" + real +
           R"(","names":"甲"},{"uid":"abc","names":"乙"},{"uid":"99999999999","names":"丙"},{"names":"丁"}]}})";
  });
  rg_ChuangKou_FaBuXiaoXi w;
  UseClock(w);
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForStaff(w, 4));
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_QuanXuanAnNiu));
    Type(w, "t", "c");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Send(w);
    EXPECT_EQ(LastBox().text, "发布公告成功\n接收人员已保存 1 位，未保存 3 位：乙、丙、丁");
  });
  const auto sent = RecipientInserts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("\",\"" + real + "\""), std::string::npos);
}

// The title is checked before the content, so two empties give the title message. A lone space
// passes both checks and is stored as it is. Records and bodies are cleared before each case, so
// each case checks only its own box and bodies.
TEST_F(Announce, EmptyTitleThenEmptyContentAreRefusedInOrderAndBlanksPass) {
  MerchantWithStaff({"张一"});
  struct Case {
    const char* title;
    const char* content;
    const char* box;  // empty: published
  };
  const Case cases[] = {
      {"", "", "请输入消息标题"},
      {"", "c", "请输入消息标题"},
      {"t", "", "请输入消息内容"},
      {" ", " ", ""},
  };
  rg_ChuangKou_FaBuXiaoXi w;
  UseClock(w);
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForStaff(w, 1));
    for (const Case& c : cases) {
      plat::ui::ClearModalRecords();
      ClearBodies();
      Type(w, c.title, c.content);
      AnswerNextMessageBox(plat::ui::kIdOk);
      Send(w);
      const auto shown = ShownModals();
      ASSERT_EQ(shown.size(), 1u) << c.title << "|" << c.content;
      if (*c.box != '\0') {
        EXPECT_EQ(Texts(shown)[0], std::string("友情提醒|") + c.box);
        EXPECT_TRUE(Bodies().empty());
        EXPECT_EQ(w.rg_BiaoTiKuang.Text(), c.title) << "the boxes keep what was typed";
      } else {
        EXPECT_EQ(shown[0].text, "发布公告成功");
        EXPECT_EQ(BodiesStartingWith(Head(5004, "t_message&")).size(), 1u);
      }
    }
  });
  EXPECT_EQ(ServerRows("t_message", "agentid=\"" + Agent() + "\"").At("//[0].bt").Text(), " ");
}

// With the clock fixed, both publishes carry the same snaid. The server refuses the second and its
// msg is shown. The boxes keep the second text, and no recipient row is sent for it.
TEST_F(Announce, ASecondPublishInTheSameSecondIsRefusedWithTheServersMsg) {
  const auto staff = MerchantWithStaff({"张一"});
  rg_ChuangKou_FaBuXiaoXi w;
  UseClock(w);
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForStaff(w, 1));
    w.rg_RenYuanXuanZeKuang.rg_ZhiGouXuan(0, 1);
    Type(w, "第一条", "c1");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Send(w);
    ASSERT_EQ(LastBox().text, "发布公告成功");
    Type(w, "第二条", "c2");
    AnswerNextMessageBox(plat::ui::kIdOk);
    Send(w);
    EXPECT_EQ(LastBox().caption, "友情提示");
    EXPECT_EQ(LastBox().text, "该公告编号已存在,请重试");
    EXPECT_EQ(w.rg_BiaoTiKuang.Text(), "第二条");
    EXPECT_EQ(w.rg_NeiRongKuang.Text(), "c2");
  });
  EXPECT_EQ(RecipientInserts().size(), 1u) << "a refused announcement sends no recipient row";
  const api::Node messages = ServerRows("t_message", "agentid=\"" + Agent() + "\"");
  ASSERT_EQ(messages.Count(), 1);
  EXPECT_EQ(messages.At("//[0].bt").Text(), "第一条");
  EXPECT_EQ(ServerRows("t_message_send_userlist", "agentid=\"" + Agent() + "\"").Count(), 1);
}

// The demo account starts with four announcements. Deleting with no row selected only prompts.
// Answering No sends nothing. Answering Yes deletes the recipient rows first, then the
// announcement, and reloads the list to three rows with no further box.
TEST_F(Announce, DeleteAsksNamingTheTitleAndNoSendsNothingYesEmptiesBothTables) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_FaBuXiaoXi w;
  std::string snaid;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForMessages(w, 4));
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_ShanChuXiaoXiAnNiu));
    EXPECT_EQ(Texts(ShownModals()), std::vector<std::string>{"友情提醒|请先选择下列需要删除的消息"});

    w.rg_XiaoXiLieBiaoKuang.SelectRow(1);
    snaid = w.rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(1, 0);
    const std::string title = w.rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(1, 1);
    // Checks that the chosen announcement really has recipient rows, so their removal later proves
    // something.
    ASSERT_GT(ServerRows("t_message_send_userlist", "snaid=\"" + snaid + "\" and agentid=\"" + Agent() + "\"").Count(),
              0);
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdNo);
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_ShanChuXiaoXiAnNiu));
    EXPECT_EQ(Texts(ShownModals()), std::vector<std::string>{"友情提示|确定删除公告“" + title + "”及其接收人员吗？"});
    // Waiting for idle workers first means a delete sent late by the worker would still be caught.
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5003").empty());

    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdYes);
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_ShanChuXiaoXiAnNiu));
    EXPECT_TRUE(WaitForMessages(w, 3));
    EXPECT_EQ(ShownModals().size(), 1u) << "a successful delete shows no message";
  });
  const std::string condition = "&condition=snaid=\"" + snaid + "\" and agentid=\"" + Agent() + "\"";
  EXPECT_EQ(BodiesStartingWith("type=5003"),
            (std::vector<std::string>{Head(5003, "t_message_send_userlist") + condition,
                                      Head(5003, "t_message") + condition}));
  EXPECT_EQ(ServerRows("t_message", "snaid=\"" + snaid + "\" and agentid=\"" + Agent() + "\"").Count(), 0);
  EXPECT_EQ(ServerRows("t_message_send_userlist", "snaid=\"" + snaid + "\" and agentid=\"" + Agent() + "\"").Count(),
            0);
  EXPECT_EQ(ServerRows("t_message", "agentid=\"" + Agent() + "\"").Count(), 3);
}

// Each step of a delete is checked: a refused step is named and stops there.
TEST_F(Announce, ARefusedDeleteStepIsNamedAndStopsTheDelete) {
  // Each case refuses deletes on one table. Refusing the recipient table stops after one delete,
  // with both tables intact. Refusing t_message comes after the recipients are already gone, so
  // two deletes are seen and the announcement stays.
  LogInAs(kDemoPhone, kDemoPassword);
  struct Case {
    const char* refused_table;
    const char* box;
    int deletes;
    bool recipients_gone;
  };
  const Case cases[] = {
      {"t_message_send_userlist", "删除接收人员失败：不行", 1, false},
      {"t_message", "删除公告失败：不行", 2, true},
  };
  for (const Case& c : cases) {
    // The lambda captures the loop's c by reference and is replaced on each pass, so it always
    // refuses the current case's table.
    SetAnswer([&](const std::string& body) -> std::optional<std::string> {
      if (body.rfind("type=5003", 0) != 0 ||
          body.find(std::string("table=") + c.refused_table + "&") == std::string::npos)
        return std::nullopt;
      return std::string(R"({"5003":{"code":"1","msg":"不行"}})");
    });
    ClearBodies();
    plat::ui::ClearModalRecords();
    rg_ChuangKou_FaBuXiaoXi w;
    std::string snaid;
    InsideModal(w, [&] {
      ASSERT_TRUE(WaitUntil([&] { return w.rg_XiaoXiLieBiaoKuang.rg_QuHangShu() > 0; }));
      w.rg_XiaoXiLieBiaoKuang.SelectRow(0);
      snaid = w.rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 0);
      // Two answers are queued: Yes for the confirmation, then OK for the failure box that
      // follows.
      AnswerNextMessageBox(plat::ui::kIdYes);
      AnswerNextMessageBox(plat::ui::kIdOk);
      Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_ShanChuXiaoXiAnNiu));
      EXPECT_EQ(LastBox().text, c.box);
    });
    WaitForIdleWorkers();
    EXPECT_EQ(static_cast<int>(BodiesStartingWith("type=5003").size()), c.deletes) << c.refused_table;
    // The single t_message query is the window's load, so a failed delete does not reload the
    // list.
    EXPECT_EQ(BodiesStartingWith(Head(5001, "t_message")).size(), 1u) << "no reload after a failure";
    EXPECT_EQ(ServerRows("t_message", "snaid=\"" + snaid + "\" and agentid=\"" + Agent() + "\"").Count(), 1);
    EXPECT_EQ(
        ServerRows("t_message_send_userlist", "snaid=\"" + snaid + "\" and agentid=\"" + Agent() + "\"").Count() == 0,
        c.recipients_gone);
  }
}

// Gate holds each recipient insert on the server side. The window is closed while the first insert
// waits, and the send, select and delete buttons must be disabled meanwhile. Once the gate opens,
// only the insert in flight is stored, and no box is shown for the ended send.
TEST_F(Announce, ClosingTheWindowWhileSendingStopsAfterTheRowInFlightAndShowsNoBox) {
  const auto staff = MerchantWithStaff({"张一", "王二", "李三"});
  Gate recipients;  // each recipient's insert waits here
  SetAnswer([&](const std::string& body) -> std::optional<std::string> {
    if (body.find("table=t_message_send_userlist") == std::string::npos) return std::nullopt;
    recipients.Wait();
    // Returning nullopt after the wait hands the body to the real server, so the held row is
    // actually stored.
    return std::nullopt;
  });
  rg_ChuangKou_FaBuXiaoXi w;
  UseClock(w);
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForStaff(w, 3));
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_QuanXuanAnNiu));
    Type(w, "t", "c");
    Click(Find(w, &rg_ChuangKou_FaBuXiaoXi::rg_LiJiFaSongAnNiu));
    ASSERT_TRUE(WaitUntil([&] { return recipients.Arrived() > 0; }));
    EXPECT_TRUE(w.Sending());
    for (plat::ui::PushButton* b :
         {&w.rg_LiJiFaSongAnNiu, &w.rg_QuanXuanAnNiu, &w.rg_FanXuanAnNiu, &w.rg_ShanChuXiaoXiAnNiu}) {
      EXPECT_FALSE(b->Enabled()) << b->Text();
    }
  });
  EXPECT_FALSE(w.HasNative());
  recipients.Open();
  ASSERT_TRUE(WaitUntil([&] { return !w.Sending(); }));
  WaitForIdleWorkers();
  EXPECT_EQ(RecipientInserts().size(), 1u);
  EXPECT_EQ(ServerRows("t_message_send_userlist", "agentid=\"" + Agent() + "\"").Count(), 1);
  EXPECT_TRUE(ShownModals().empty());
}

// A refused load shows the server's msg; no reply at all shows that the server
// could not be reached; the list stays empty either way.
TEST_F(Announce, ARefusedOrUnansweredLoadSaysWhyInsteadOfShowingAnEmptyList) {
  // Each case makes one list's load fail. A refusal shows the server's msg. An empty reply shows
  // api::kNoConnection. The other list must still load, while the failed one stays empty.
  LogInAs(kDemoPhone, kDemoPassword);
  struct Case {
    const char* table;
    std::string reply;
    std::string box;
  };
  const Case cases[] = {
      {"t_agent_userlist", R"({"5001":{"code":"1","msg":"查询失败"}})", "查询失败"},
      {"t_message", R"({"5001":{"code":"1","msg":"查询失败"}})", "查询失败"},
      {"t_message", "", api::kNoConnection},
  };
  for (const Case& c : cases) {
    // Bodies are matched by a type=5001 prefix and "table=" plus the name plus "&", so t_message
    // does not also catch t_message_send_userlist.
    SetAnswer([&](const std::string& body) -> std::optional<std::string> {
      if (body.rfind("type=5001", 0) != 0 || body.find(std::string("table=") + c.table + "&") == std::string::npos)
        return std::nullopt;
      return c.reply;
    });
    plat::ui::ClearModalRecords();
    rg_ChuangKou_FaBuXiaoXi w;
    // The refusal can come before the window is seen as the active modal one.
    AnswerNextMessageBox(plat::ui::kIdOk);
    InsideModal(w, [&] {
      ASSERT_TRUE(WaitUntil([&] { return !ShownModals().empty(); })) << c.table;
      EXPECT_EQ(Texts(ShownModals()), std::vector<std::string>{"友情提示|" + c.box}) << c.table;
      // staff tells which list was refused, so the other one is waited on and the refused one is
      // checked to be empty.
      const bool staff = std::string(c.table) == "t_agent_userlist";
      EXPECT_TRUE(WaitUntil([&] {
        return (staff ? w.rg_XiaoXiLieBiaoKuang.rg_QuHangShu() : w.rg_RenYuanXuanZeKuang.rg_QuXuanXiangShu()) > 0;
      })) << "the other list loads";
      EXPECT_EQ(staff ? w.rg_RenYuanXuanZeKuang.rg_QuXuanXiangShu() : w.rg_XiaoXiLieBiaoKuang.rg_QuHangShu(), 0);
    });
  }
}

// The staff page opens the window modally from "发布公告", and the window's
// GotFocus, raised here in code, runs the page's refresh handler.
TEST_F(Announce, TheStaffPageOpensTheWindowAndItsGotFocusRunsThePagesRefreshHandler) {
  // The window belongs to the staff page of the main window. The demo account gives four
  // announcements and 18 staff. RunInsideModal is set up before the click on rg_FaBuGongGaoAnNiu,
  // and the lambda works inside the modal run that click starts.
  auto& main = OpenMainWindow();
  auto& page = main.rg_RenYuanGuanLiYeMian;
  auto& w = page.rg_FaBuXiaoXiChuangKou;
  RunInsideModal(w, [&] {
    EXPECT_TRUE(w.IsModal());
    EXPECT_TRUE(WaitForMessages(w, 4));
    EXPECT_TRUE(WaitForStaff(w, 18));
    ClearBodies();
    // The flag is set before GotFocus is raised. Afterwards the flag is cleared and a group query
    // on t_agent_userlist_type has been sent, which shows the page's refresh handler ran.
    rg_FenZuXuShuaXin.Set();
    w.GotFocus.Raise(&w);
    EXPECT_FALSE(rg_FenZuXuShuaXin.IsSet());
    EXPECT_TRUE(WaitUntil([&] { return !BodiesStartingWith(Head(5001, "t_agent_userlist_type")).empty(); }));
    ClickCloseBox(w);
  });
  Click(page.rg_FaBuGongGaoAnNiu);
  ProcessEvents();
  EXPECT_FALSE(w.HasNative());
}

}  // namespace
}  // namespace brenvo::test
