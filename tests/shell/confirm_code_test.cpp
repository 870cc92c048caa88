/*
 * Covers the confirmation-code guard around destructive operations, along with its helpers: MD5
 * digests, code comparison, drawing a code, prompt building and the input box's character filter.
 * rg_FangWuShanYanZhengMa shows a drawn code inside the request's prompt through an injected ask
 * callback and reports a mismatch through a tell callback. Because the dialogs are injected,
 * FakeUser can stand in for them and read the code back out of the prompt. Operations differ in
 * how strictly they compare what was typed, which the guarded-operation cases expose through which
 * typed variants pass.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/api/globals.h"
#include "shell/confirm_code.h"
#include "shell/md5.h"

namespace {

using namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

// Digests come back as 32 uppercase hex digits over the raw bytes, embedded zeros included. Empty
// input gives empty text rather than a digest.
TEST(MD5Text, Digests) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
      {std::string("a\0b", 3), "70350F6027BCE3713F6B76473084309B"},
      {"\xD5\xC5\xC8\xFD", "894152FFF4F97E8FB2B8F304C5C56EBB"},  // 张三 in GBK
      {"13800138000", "7945BD83237335E5376FF44D62E4F0AE"},
  };
  for (const Case& c : cases) EXPECT_EQ(rg_JiSuanMD5(c.bytes), c.digest) << c.bytes;
}

// kText accepts only the exact digits. kInteger still matches with leading blanks, a plus sign,
// leading zeros, a trailing blank or trailing letters, but rejects 47210, -4721 and empty input.
TEST(ConfirmationCode, Comparisons) {
  struct Case {
    const char* typed;
    bool as_text;
    bool as_integer;
  };
  const int32_t code = 4721;
  const Case cases[] = {
      {"4721", true, true},      {"04721", false, true}, {" 4721", false, true},  {"4721abc", false, true},
      {"+4721", false, true},    {"4721 ", false, true}, {"47210", false, false}, {"", false, false},
      {"abc4721", false, false}, {"472", false, false},  {"-4721", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfirmationCodeMatches(c.typed, code, CodeComparison::kText), c.as_text) << c.typed;
    EXPECT_EQ(ConfirmationCodeMatches(c.typed, code, CodeComparison::kInteger), c.as_integer) << c.typed;
  }
}

TEST(ConfirmationCode, SeededOnceAndInRange) {
  // The seeded flag must still be 0, so this test relies on no earlier test in the process having
  // drawn a code.
  ASSERT_EQ(rg_SuiJiZhongZiBiaoZhi, 0);
  const int32_t first = DrawConfirmationCode();
  EXPECT_EQ(rg_SuiJiZhongZiBiaoZhi, 1);
  // Codes come from rand() % 9000 + 1000, so they always fall between 1000 and 9999.
  EXPECT_GE(first, 1000);
  EXPECT_LE(first, 9999);

  // Later draws continue the generator's sequence: nothing reseeds it.
  std::srand(77);
  std::vector<int32_t> expected;
  // The expected draws are rebuilt with the same formula from the same seed. Equal sequences show
  // that DrawConfirmationCode neither reseeds nor skips values.
  for (int i = 0; i < 50; ++i) expected.push_back(std::rand() % 9000 + 1000);
  std::srand(77);
  std::vector<int32_t> drawn;
  for (int i = 0; i < 50; ++i) drawn.push_back(DrawConfirmationCode());
  EXPECT_EQ(drawn, expected);
  // An explicit seeding call after the first draw changes nothing either.
  std::srand(5);
  const int32_t next = std::rand() % 9000 + 1000;
  std::srand(5);
  // The flag is already set, so this call leaves seed 5 in place and the next draw equals the
  // value computed from it.
  SeedRandomOnce();
  EXPECT_EQ(DrawConfirmationCode(), next);
}

// The user at the input box: sees the prompt, types or cancels.
struct FakeUser {
  // Each action is one way of typing the shown code, used to probe lenient or strict comparison.
  // kWrong answers 1001 or 1000, whichever differs from the shown code.
  enum class Action { kExact, kLeadingZero, kTrailingLetters, kLeadingBlank, kWrong, kCancel };
  Action action = Action::kExact;
  ConfirmationRequest request;
  std::string prompt, title, initial;
  int32_t kind = -1;
  // Counting the ask calls lets the tests check that the guard asks only once.
  int asks = 0;
  std::vector<std::string> messages;  // "caption|type|text"

  ConfirmationDialogs Dialogs() {
    ConfirmationDialogs d;
    // Records what the guard passed in, then fills typed according to the action. Returning false
    // stands for cancel.
    d.ask = [this](std::string& typed, const std::string& p, const std::string& t, const std::string& init, int32_t k) {
      ++asks;
      prompt = p;
      title = t;
      initial = init;
      kind = k;
      const std::string code = CodeIn(p);
      switch (action) {
        case Action::kExact:
          typed = code;
          break;
        case Action::kLeadingZero:
          typed = "0" + code;
          break;
        case Action::kTrailingLetters:
          typed = code + "abc";
          break;
        case Action::kLeadingBlank:
          typed = " " + code;
          break;
        case Action::kWrong:
          typed = code == "1000" ? "1001" : "1000";
          break;
        case Action::kCancel:
          typed.clear();
          return false;
      }
      return true;
    };
    // Each message box is flattened into one string, so a whole sequence of boxes compares as a
    // single vector.
    d.tell = [this](const std::string& text, int32_t type, const std::string& caption) {
      messages.push_back(caption + "|" + std::to_string(type) + "|" + text);
    };
    return d;
  }

  // The code shown between the request's head and tail.
  std::string CodeIn(const std::string& p) const {
    // The prompt must start with head and end with tail. The length check comes first so that the
    // subtraction in the tail offset cannot wrap around.
    if (p.size() < request.head.size() + request.tail.size() || p.compare(0, request.head.size(), request.head) != 0 ||
        p.compare(p.size() - request.tail.size(), std::string::npos, request.tail) != 0) {
      ADD_FAILURE() << "prompt does not frame the code: " << p;
      return {};
    }
    std::string code = p.substr(request.head.size(), p.size() - request.head.size() - request.tail.size());
    // Four characters are expected because drawn codes run from 1000 to 9999.
    EXPECT_EQ(code.size(), 4u) << code;
    return code;
  }
};

TEST(ConfirmationCode, GuardedOperations) {
  using A = FakeUser::Action;
  struct Case {
    const char* name;
    ConfirmationRequest request;
    A action;
    bool proceeds;
    const char* message;  // nullptr: no message box
  };
  const Case cases[] = {
      {"operator delete takes a leading zero", DeleteOperatorConfirmation(), A::kLeadingZero, true, nullptr},
      {"operator delete, wrong code", DeleteOperatorConfirmation(), A::kWrong, false, "输入的验证码错误"},
      {"staff delete refuses a leading zero", DeleteStaffConfirmation("张三"), A::kLeadingZero, false,
       "误删验证码输入错误"},
      {"staff delete, exact code", DeleteStaffConfirmation("张三"), A::kExact, true, nullptr},
      {"plan delete takes trailing letters", DeletePlanConfirmation("春季计划"), A::kTrailingLetters, true, nullptr},
      {"plan delete takes a leading blank", DeletePlanConfirmation("春季计划"), A::kLeadingBlank, true, nullptr},
      {"move staff refuses a leading blank", MoveStaffConfirmation("一组", "二组"), A::kLeadingBlank, false,
       "输入的验证码不正确,请重新输入！"},
      {"number delete, exact code", DeleteNumberConfirmation("13800138000"), A::kExact, true, nullptr},
      {"clear numbers, wrong code", ClearNumbersConfirmation("新号段", 2), A::kWrong, false, "误删验证码输入错误"},
      {"cancel says nothing", DeleteStaffConfirmation("张三"), A::kCancel, false, nullptr},
      {"cancel says nothing (integer site)", DeleteOperatorConfirmation(), A::kCancel, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeUser user;
    user.action = c.action;
    user.request = c.request;
    // Every case asks exactly once, with an empty initial text and the request's own title and
    // kind. A wrong code produces one message box of type 0 carrying the request's error text, and
    // a cancel produces none.
    EXPECT_EQ(rg_FangWuShanYanZhengMa(user.Dialogs(), c.request), c.proceeds);
    EXPECT_EQ(user.asks, 1);
    EXPECT_EQ(user.title, c.request.title);
    EXPECT_EQ(user.kind, c.request.kind);
    EXPECT_EQ(user.initial, "");
    if (c.message == nullptr) {
      EXPECT_TRUE(user.messages.empty());
    } else {
      EXPECT_EQ(user.messages, std::vector<std::string>{std::string("友情提示|0|") + c.message});
    }
  }
}

TEST(ConfirmationCode, PromptsOfTheGuardedOperations) {
  struct Case {
    ConfirmationRequest request;
    std::string head, tail, title;
    int32_t kind;
  };
  // head and tail frame the code in the prompt, and the wording and kind depend on the operation.
  // ClearNumbersConfirmation's second argument picks one of three wordings for 0, 1 and 2.
  const Case cases[] = {
      {DeleteStaffConfirmation("张三"), "需要删除【张三】该人员,请在框中输入防止误删验证码【", "】", "人员档案删除", 2},
      {MoveStaffConfirmation("一组", "二组"), "将人员从分类：【一组】调动至分类【二组】,为了防止误操作,请输入验证码【",
       "】是否确认本次操作？", "人员调动", 2},
      {DeletePlanConfirmation("P"),
       "注意：你将删除任务计划：【P】,任务计划下有用户及派发的号码将一起清除,清除后,话务人员登录APP将无法看到该任务了,"
       "继续请输入防误删验证码【",
       "】是否继续删除？", "删除任务计划", 1},
      {ClearNumbersConfirmation("C", 0), "将清除【C】分类下已经分配的资源,请在框中输入防止误删验证码【", "】",
       "清空号码资源", 2},
      {ClearNumbersConfirmation("C", 1), "将清除【C】分类下未分配的资源,请在框中输入防止误删验证码【", "】",
       "清空号码资源", 2},
      {ClearNumbersConfirmation("C", 2), "将清除【C】分类下所有的号码资源数据,请在框中输入防止误删验证码【", "】",
       "清空号码资源", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.request.head, c.head);
    EXPECT_EQ(c.request.tail, c.tail);
    EXPECT_EQ(c.request.title, c.title);
    EXPECT_EQ(c.request.kind, c.kind);
  }
}

// Kind 2 accepts digits, minus, backspace, Ctrl-V, Enter and Escape, and kind 3 adds the dot to
// digits, minus and Ctrl-V. Kinds 0, 1, 4 and negative kinds accept anything, and kinds above 4
// behave like 4.
TEST(InputBox, TypedCharacterFilter) {
  struct Case {
    int32_t kind;
    const char32_t* accepted;
    const char32_t* refused;
  };
  const Case cases[] = {
      {2, U"0123456789-\b\x16\r\x1b", U"a .+号"},
      {3, U"0123456789-.\x16", U"a +,"},
      {4, U"a 号.-9", U""},
      {9, U"a 号.-9", U""},  // above 4 counts as 4
      {0, U"a 号.-9", U""},
      {1, U"a 号.-9", U""},
      {-3, U"a 号.-9", U""},
  };
  for (const Case& c : cases) {
    for (const char32_t* p = c.accepted; *p; ++p)
      EXPECT_TRUE(InputBoxAcceptsCharacter(c.kind, *p)) << "kind " << c.kind << " char " << static_cast<int>(*p);
    for (const char32_t* p = c.refused; *p; ++p)
      EXPECT_FALSE(InputBoxAcceptsCharacter(c.kind, *p)) << "kind " << c.kind << " char " << static_cast<int>(*p);
  }
  // Kinds 4 and 7 are password boxes; kind 2 is not.
  EXPECT_TRUE(InputBoxIsPassword(4));
  EXPECT_TRUE(InputBoxIsPassword(7));
  EXPECT_FALSE(InputBoxIsPassword(2));
}

}  // namespace
