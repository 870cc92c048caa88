/*
 * Checks, byte for byte, the form bodies that the request builders produce. Each builder starts
 * with its type field. All of them except sign-up and import start then add the session userkey,
 * which is read from rg_DengLuXinXi when the body is built. The fields are joined with & and =.
 * The table-free builders and the session key percent-escape their values. Condition, field and
 * value text given to the generic builders goes out as passed, so callers escape typed text
 * themselves with rg_URLBianMa or api::Literal.
 */
#include "shell/api/requests.h"

#include <gtest/gtest.h>

#include "shell/api/globals.h"
#include "shell/api/quoting.h"

namespace {

class Requests : public ::testing::Test {
 protected:
  // The globals outlive each test, so resetting them here keeps a test that changes userkey from
  // leaking into the next one.
  void SetUp() override {
    rg_DengLuXinXi.agentid = "A100";
    rg_DengLuXinXi.userkey = "0f3c9e";
  }
};

TEST_F(Requests, GenericBodiesAreByteExact) {
  // The condition is built from the global, so it follows whatever SetUp stored; with "A100" it
  // reads agentid="A100".
  const std::string agent = "agentid=\"" + rg_DengLuXinXi.agentid.Get() + "\"";
  struct Case {
    const char* what;
    std::string body, expected;
  } cases[] = {
      {"all operators: trailing blank kept, empty sort keeps its key",
       rg_ChaXunQingQiu("t_agent_operator", "*", agent + " ", "", -1, 0),
       "type=5001&userkey=0f3c9e&table=t_agent_operator&field=*&condition=agentid=\"A100\" "
       "&sort=&page=-1&num=0"},
      {"one page of a paged list",
       rg_ChaXunQingQiu("t_numberlist", "COUNT(*)", agent + "  and  tid=\"7\"", "creationtime Desc", 3, 50),
       "type=5001&userkey=0f3c9e&table=t_numberlist&field=COUNT(*)&condition=agentid=\"A100\"  and  "
       "tid=\"7\"&sort=creationtime Desc&page=3&num=50"},
      {"insert",
       rg_XinZengQingQiu("t_agent_userlist_type", "serialnumber,agentid,names",
                         "\"1700000042\",\"A100\",\"" + rg_URLBianMa("销售一组") + "\""),
       "type=5004&userkey=0f3c9e&table=t_agent_userlist_type&field=serialnumber,agentid,names"
       "&value=\"1700000042\",\"A100\",\"%CF%FA%CA%DB%D2%BB%D7%E9\""},
      {"update", rg_XiuGaiQingQiu("t_agent_operator", "types=\"1\"", agent + " and lid=\"9\""),
       "type=5002&userkey=0f3c9e&table=t_agent_operator&value=types=\"1\"&condition=agentid=\"A100\" "
       "and lid=\"9\""},
      {"delete", rg_ShanChuQingQiu("t_message", agent + " and snaid=\"5\""),
       "type=5003&userkey=0f3c9e&table=t_message&condition=agentid=\"A100\" and snaid=\"5\""},
      {"empty pieces keep their keys", rg_ShanChuQingQiu("", ""), "type=5003&userkey=0f3c9e&table=&condition="},
  };
  for (const auto& c : cases) EXPECT_EQ(c.body, c.expected) << c.what;
}

// Sign-up starts with a blank and carries no userkey. Import start takes its userkey from its
// first argument instead of the session.
TEST_F(Requests, BodiesWithoutATableAreByteExact) {
  struct Case {
    const char* what;
    std::string body, expected;
  } cases[] = {
      {"sign-up: leading blank, name and address as free text",
       api::SignUpBody("测试商户", "测试地址", "13911112222", "91110000ABC", "13800000001", "secret123"),
       " type=1001&phone=13800000001&password=secret123&names=%B2%E2%CA%D4%C9%CC%BB%A7"
       "&address=%B2%E2%CA%D4%B5%D8%D6%B7&tel=13911112222&creditnumber=91110000ABC"},
      {"import start: the file key's parts, not the session key", api::ImportStartBody("Aa12", "Bb34", "7"),
       "type=6001&userkey=Aa12&filekey=Bb34&tid=7"},
      {"import progress: the session key and the whole file key", api::ImportProgressBody("Aa12_Bb34"),
       "type=6002&userkey=0f3c9e&user_filekey=Aa12_Bb34"},
      {"dispatch", api::DispatchBody("3", "15", "7", "20"),
       "type=7001&userkey=0f3c9e&plan_hid=3&user_id=15&tid=7&num=20"},
      {"empty values keep their keys", api::DispatchBody("", "", "", ""),
       "type=7001&userkey=0f3c9e&plan_hid=&user_id=&tid=&num="},
  };
  for (const auto& c : cases) EXPECT_EQ(c.body, c.expected) << c.what;
}

TEST_F(Requests, ValuesOfBodiesWithoutATableCannotAddKeys) {
  // The value tries to append num and tid fields of its own. The builders turn & into %26 and =
  // into %3D, so the whole value stays inside one field.
  const std::string hostile = "1&num=99999&tid=2";
  const std::string escaped = "1%26num%3D99999%26tid%3D2";
  EXPECT_EQ(api::DispatchBody(hostile, "15", "7", "20"),
            "type=7001&userkey=0f3c9e&plan_hid=" + escaped + "&user_id=15&tid=7&num=20");
  EXPECT_EQ(api::ImportProgressBody(hostile), "type=6002&userkey=0f3c9e&user_filekey=" + escaped);
  EXPECT_EQ(api::ImportStartBody(hostile, "b", "c"), "type=6001&userkey=" + escaped + "&filekey=b&tid=c");
  EXPECT_EQ(api::SignUpBody(hostile, "a", "t", "c", "p", "w"),
            " type=1001&phone=p&password=w&names=" + escaped + "&address=a&tel=t&creditnumber=c");
}

TEST_F(Requests, SessionKeyIsReadAtBuildTimeAndCannotBreakTheForm) {
  rg_DengLuXinXi.userkey = "k&table=t_agent";
  // The key is read when the body is built, and its & and = are escaped like any other value. An
  // empty key still leaves userkey= in place.
  EXPECT_EQ(rg_ShanChuQingQiu("t_message", "x"), "type=5003&userkey=k%26table%3Dt_agent&table=t_message&condition=x");
  rg_DengLuXinXi.userkey = "";
  EXPECT_EQ(rg_XinZengQingQiu("t", "f", "v"), "type=5004&userkey=&table=t&field=f&value=v");
}

TEST_F(Requests, TypedValueCannotLeaveItsLiteral) {
  // A search text with a quote stays one literal once quoted and escaped.
  const std::string typed = "x\" or \"1\"=\"1";
  // Literal backslash-escapes the quote and then percent-escapes the result. The typed quote
  // therefore arrives as %5C%22 and cannot close the like pattern.
  const std::string condition = "agentid=\"A100\" and names like \"%" + api::Literal(typed) + "%\"";
  EXPECT_EQ(condition, "agentid=\"A100\" and names like \"%x%5C%22%20or%20%5C%221%5C%22%3D%5C%221%\"");
}

}  // namespace
