/*
 * Tests the text pieces that request conditions and value lists are built from. It checks their
 * exact bytes, that values are escaped so they cannot leave their quotes, and that the merchant id
 * is read from the login session each time. SetUp puts a merchant id and key into rg_DengLuXinXi,
 * and TearDown resets the globals, so every test starts from the same session.
 */
#include "shell/api/conditions.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/api/globals.h"
#include "shell/api/requests.h"

namespace {

class Conditions : public ::testing::Test {
 protected:
  void SetUp() override {
    rg_DengLuXinXi.agentid = "A100";
    rg_DengLuXinXi.userkey = "0f3c9e";
  }
  void TearDown() override { brenvo::ResetGlobalsForTests(); }
};

TEST_F(Conditions, PiecesAreTheBytesTheWindowsSend) {
  struct Case {
    const char* what;
    std::string built, expected;
  } cases[] = {
      {"merchant", api::MerchantCondition(), "agentid=\"A100\""},
      {"merchant, blanks of the request kept",
       api::MerchantCondition() + "  and " + api::Equals("tid", "7") + "  and " + api::Equals("status", "0"),
       "agentid=\"A100\"  and tid=\"7\"  and status=\"0\""},
      {"an id held as a number", api::Equals("rtypeid", int64_t{-12}), "rtypeid=\"-12\""},
      {"an id held as a number or as text: the same bytes", api::Equals("kid", 42), api::Equals("kid", "42")},
      {"empty value", api::Equals("phone", ""), "phone=\"\""},
      {"typed Chinese text", api::Equals("names", "张三"), "names=\"%D5%C5%C8%FD\""},
      {"quoted alone", api::Quoted("2024-01-02 "), "\"2024-01-02%20\""},
      {"update value", api::Equals("names", "a") + "," + api::Equals("ts", "b"), "names=\"a\",ts=\"b\""},
      {"value list", api::ValueList({"1700000042", "A100", "销售一组"}),
       "\"1700000042\",\"A100\",\"%CF%FA%CA%DB%D2%BB%D7%E9\""},
      {"value list with empty values", api::ValueList({"", "x", ""}), "\"\",\"x\",\"\""},
      {"value list of one", api::ValueList({"x"}), "\"x\""},
      {"empty value list", api::ValueList({}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.what;
}

// Neither a typed value nor a merchant id read from a reply can close its literal or
// add a key to the form.
TEST_F(Conditions, HostileValuesStayInsideTheirLiteral) {
  const std::string typed = "x\" or \"1\"=\"1&table=t_agent";
  // Backslash escaping comes first and percent-escaping second. Each quote therefore becomes
  // %5C%22, and & and = are escaped, so neither can start a new form key.
  const std::string inside = "x%5C%22%20or%20%5C%221%5C%22%3D%5C%221%26table%3Dt_agent";
  EXPECT_EQ(api::Equals("names", typed), "names=\"" + inside + "\"");
  EXPECT_EQ(api::ValueList({typed, "\\"}), "\"" + inside + "\",\"%5C%5C\"");

  rg_DengLuXinXi.agentid = "A\"&condition=1";
  EXPECT_EQ(api::MerchantCondition(), "agentid=\"A%5C%22%26condition%3D1\"");
  const std::string body = rg_ShanChuQingQiu("t_message", api::MerchantCondition());
  // find and rfind return the same position only when &condition= occurs once, so the hostile id
  // added no second condition.
  EXPECT_EQ(body.find("&condition="), body.rfind("&condition="));
}

// The session's merchant id is read when the condition is built, not once.
TEST_F(Conditions, MerchantIsTheSessionsAtEachBuild) {
  EXPECT_EQ(api::MerchantCondition(), "agentid=\"A100\"");
  // Changing the session value between builds changes the very next condition, and an empty id
  // still gives a pair of quotes.
  rg_DengLuXinXi.agentid = "B7";
  EXPECT_EQ(api::MerchantCondition(), "agentid=\"B7\"");
  rg_DengLuXinXi.agentid = "";
  EXPECT_EQ(api::MerchantCondition(), "agentid=\"\"");
}

}  // namespace
