/*
 * Tests of the merchant sign-up window, run against the relay fixture. Each test fills the six
 * edit boxes with Fill, presses the register button with Register, and then checks three things:
 * the one message box shown, the request bodies the fixture recorded, and what the boxes still
 * hold. The window is driven inside InsideModal. Some tests then log in as the new merchant, or
 * switch to a dead server, to see what reached the server and what the window does without it.
 */
#include <QLineEdit>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/native.h"
#include "shell/signup_window.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {
namespace {

using rg_com_JiTaChuangKou::rg_ChuangKou_ShangHuXinZhuCe;

// The six texts follow the order of BoxesOf, and Fill pairs each text with the box at the same
// index.
struct Values {
  std::string name, address, tel, credit, phone, password;
};

class SignUp : public RelayTest {
 protected:
  // Fill and Texts both rely on this box order, so reordering it here without reordering Values
  // would type each text into the wrong box.
  static std::vector<plat::ui::EditBox*> BoxesOf(rg_ChuangKou_ShangHuXinZhuCe& w) {
    return {&w.rg_MingChengKuang, &w.rg_DiZhiKuang,          &w.rg_DianHuaKuang,
            &w.rg_XinYongKuang,   &w.rg_DengLuZhangHaoKuang, &w.rg_DengLuMiMaKuang};
  }
  // Each box is emptied before typing because one window is reused across cases. Without that,
  // text left from the previous case could stay in the box.
  static void Fill(rg_ChuangKou_ShangHuXinZhuCe& w, const Values& v) {
    const std::string* texts[] = {&v.name, &v.address, &v.tel, &v.credit, &v.phone, &v.password};
    auto boxes = BoxesOf(w);
    for (size_t i = 0; i < boxes.size(); ++i) {
      boxes[i]->SetText("");
      TypeText(*boxes[i], *texts[i]);
    }
  }
  // Reads back every box in BoxesOf order, so tests can compare all six against a whole vector at
  // once.
  static std::vector<std::string> Texts(rg_ChuangKou_ShangHuXinZhuCe& w) {
    std::vector<std::string> out;
    for (plat::ui::EditBox* b : BoxesOf(w)) out.push_back(b->Text());
    return out;
  }
  // Clicks "立即注册" and answers the box it shows; the box's text.
  std::string Register(rg_ChuangKou_ShangHuXinZhuCe& w) {
    // The bodies and modal records are cleared first, so that Bodies and ShownModals reflect only
    // this click. The OK answer is queued before the click, so the box closes instead of blocking
    // the test.
    ClearBodies();
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_ZhuCeAnNiu);
    EXPECT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(LastBox().caption, "信息:");
    return LastBox().text;
  }
};

const Values kGood = {"好运来商行", "上海市浦东新区1号", "13911112222", "110101199001011234", "13911113333", "123456"};

// Each case breaks one field of kGood, so only that check can fail. Examples: a 10-digit tel, a
// 17-character credit code, a 5-digit password. The last case breaks both the address and the
// password and expects the address message, which shows the address is checked first. No case may
// send a body.
TEST_F(SignUp, ChecksComeInOrderWithTheirMessagesAndSendNothing) {
  struct Case {
    const char* message;
    Values values;
  };
  auto with = [](auto change) {
    Values v = kGood;
    change(v);
    return v;
  };
  const std::vector<Case> cases = {
      {"请输入商户名称", Values{"甲", "", "", "", "", ""}},  // the name before anything else
      {"请输入商户经营地址", with([](Values& v) { v.address = "乙"; })},
      {"请输入11位手机号", with([](Values& v) { v.tel = "1391111222"; })},
      {"请输入身份证号码或则企业信用编码", with([](Values& v) { v.credit = "11010119900101123"; })},
      {"请输入登录用的11位手机号", with([](Values& v) { v.phone = "1391111333"; })},
      {"请输入6-20位数字登陆密码", with([](Values& v) { v.password = "12345"; })},
      {"请输入商户经营地址", with([](Values& v) {
         v.address = "";
         v.password = "";
       })},
  };
  rg_ChuangKou_ShangHuXinZhuCe w;
  InsideModal(w, [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      Fill(w, c.values);
      EXPECT_EQ(Register(w), c.message);
      // Waiting for idle workers before checking Bodies means a request started by the click would
      // already be recorded.
      WaitForIdleWorkers();
      EXPECT_TRUE(Bodies().empty());
    }
  });
}

TEST_F(SignUp, BoxesHoldTheirLimitsAndThePasswordIsMasked) {
  rg_ChuangKou_ShangHuXinZhuCe w;
  InsideModal(w, [&] {
    // Over-long text is typed into each box. The 12-digit phone numbers come out as 11 digits and
    // the 21-digit password as 20, while the 22-character credit code is kept whole.
    Fill(w, Values{"名", "址", "139111122223", "1234567890123456789012", "139111133334", "123456789012345678901"});
    EXPECT_EQ(w.rg_DianHuaKuang.Text(), "13911112222");
    EXPECT_EQ(w.rg_XinYongKuang.Text(), "1234567890123456789012") << "longer codes are kept";
    EXPECT_EQ(w.rg_DengLuZhangHaoKuang.Text(), "13911113333");
    EXPECT_EQ(w.rg_DengLuMiMaKuang.Text(), "12345678901234567890");
    auto* password = qobject_cast<QLineEdit*>(plat::ui::detail::Access::Native(w.rg_DengLuMiMaKuang));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  });
}

TEST_F(SignUp, ASignedUpMerchantCanLogInAtOnce) {
  Values v = kGood;
  // The name, address and password hold &, =, quotes and %, so the body shows that each is
  // URL-encoded. In the password, & becomes %26 and = becomes %3D.
  v.name = "张三 & 李四=\"好\"";
  v.address = "北京 100%路&号";
  v.password = "pa&ss=1";
  rg_ChuangKou_ShangHuXinZhuCe w;
  InsideModal(w, [&] {
    Fill(w, v);
    const std::string msg = Register(w);
    EXPECT_FALSE(msg.empty());
    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], " type=1001&phone=13911113333&password=pa%26ss%3D1&names=" + rg_URLBianMa(v.name) +
                             "&address=" + rg_URLBianMa(v.address) +
                             "&tel=13911112222&creditnumber=110101199001011234");
    // The body has seven parameters, so it has exactly six '&'. Any more would mean a raw '&'
    // leaked through from a value.
    EXPECT_EQ(std::count(bodies[0].begin(), bodies[0].end(), '&'), 6);
    EXPECT_EQ(Texts(w), std::vector<std::string>(6, "")) << "success empties every box";
    EXPECT_TRUE(w.HasNative()) << "the window stays open";
  });

  // Logging in straight away with the new phone and password proves the account exists. The
  // t_agent row is then read back to compare the name and address byte for byte.
  LogInAs(v.phone, v.password);
  EXPECT_EQ(rg_DengLuXinXi.types.Get(), "0");
  EXPECT_EQ(rg_DengLuXinXi.cgint.Get(), "1");
  api::JsonHolder h;
  rg_JieXiJSON(h, rg_FaSongQingQiu(rg_ChaXunQingQiu("t_agent", "*", "agentid=\"" + Agent() + "\" ", "", -1, 0)));
  EXPECT_EQ(rg_QuLuJingZhi(h, "//5001.dataoA.[0].names"), v.name) << "no trailing zero, nothing lost";
  EXPECT_EQ(rg_QuLuJingZhi(h, "//5001.dataoA.[0].address"), v.address);
}

TEST_F(SignUp, ARefusalShowsTheMsgAndKeepsTheBoxes) {
  Values v = kGood;
  // The demo phone already belongs to an operator, so the server refuses the sign-up, and every
  // box must keep its value.
  v.phone = kDemoPhone;  // already an operator
  rg_ChuangKou_ShangHuXinZhuCe w;
  EXPECT_EQ(
      InsideModal(
          w,
          [&] {
            Fill(w, v);
            EXPECT_FALSE(Register(w).empty());
            EXPECT_EQ(Bodies().size(), 1u);
            EXPECT_EQ(Texts(w), (std::vector<std::string>{v.name, v.address, v.tel, v.credit, v.phone, v.password}));
            // With no server the box says so and the fields stay.
            UseDeadServer();
            EXPECT_EQ(Register(w), api::kNoConnection);
            EXPECT_EQ(Texts(w)[0], v.name);
            // Clicking the close button ends the modal run with result 0. Afterwards the window
            // has no native window left.
            Click(w.rg_GuanBiAnNiu);
          },
          true),
      0)
      << "the close button closes the window from code";
  EXPECT_FALSE(w.HasNative());
}

}  // namespace
}  // namespace brenvo::test
