// Reading a reply into code, msg and data, and the id check.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/api/calls.h"

namespace {

// ReadResult looks for the member named by the request type and falls back to member "0" when that
// member is absent or not an object. If neither is an object, the reply counts as not transferred,
// with empty code and msg.
TEST(Result, ReadsTheMemberOfItsRequest) {
  struct Case {
    const char* reply;
    bool transferred;
    const char* code;
    const char* msg;
    const char* shown;
  };
  const Case cases[] = {
      {R"j({"5001":{"code":"0","msg":"ok","dataoA":[]}})j", true, "0", "ok", "ok"},
      {R"j({"5001":{"code":"1","msg":"拒绝"}})j", true, "1", "拒绝", "拒绝"},
      {R"j({"5001":{"code":0,"msg":null}})j", true, "0", "", ""},
      // The server's generic refusal comes under "0".
      {R"j({"0":{"code":"1","msg":"未知请求"}})j", true, "1", "未知请求", "未知请求"},
      // The request's member that is no object gives way to "0".
      {R"j({"5001":"x","0":{"code":"1","msg":"未知请求"}})j", true, "1", "未知请求", "未知请求"},
      // JSON that carries no answer to the request: another server, a proxy, or
      // a reply for another request.
      {R"j({"5002":{"code":"0","msg":"x"}})j", false, "", "", api::kNoConnection},
      {"{}", false, "", "", api::kNoConnection},
      {R"j({"error":"not found","status":404})j", false, "", "", api::kNoConnection},
      {R"j({"5001":"0","0":[]})j", false, "", "", api::kNoConnection},
      {R"j({"5001":[{"code":"0"}]})j", false, "", "", api::kNoConnection},
      {R"j({"5001":null,"0":"1"})j", false, "", "", api::kNoConnection},
      {R"j({"code":"0","msg":"ok"})j", false, "", "", api::kNoConnection},
      // Nothing came, or it was not a reply.
      {"", false, "", "", api::kNoConnection},
      {"<html>502</html>", false, "", "", api::kNoConnection},
      {R"j({"5001":{"code":"0")j", false, "", "", api::kNoConnection},
      {"[1,2]", false, "", "", api::kNoConnection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const api::Result r = api::ReadResult("5001", c.reply);
    EXPECT_EQ(r.transferred, c.transferred);
    // A numeric 0 code is read as the text "0", and a null msg is read as empty.
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.msg, c.msg);
    // Message returns msg when the reply was transferred, even if msg is empty, and kNoConnection
    // otherwise.
    EXPECT_EQ(r.Message(), c.shown);
    // Ok depends only on code being the text "0".
    EXPECT_EQ(r.Ok(), std::string(c.code) == "0");
    EXPECT_EQ(r.reply.IsObject(), c.transferred);
  }
}

TEST(Result, RowsAndCount) {
  // Rows reads the dataoA array of the request's member, and CountText takes the COUNT(*) field
  // from that row.
  const api::Result r = api::ReadResult("5001", R"j({"5001":{"code":"0","dataoA":[{"COUNT(*)":"12"}]}})j");
  EXPECT_EQ(r.Rows().Count(), 1);
  EXPECT_EQ(api::CountText(r), "12");
  EXPECT_EQ(api::ParseCount(api::CountText(r)), 12);
  const api::Result refused = api::ReadResult("5001", R"j({"5001":{"code":"1","dataoA":[{"COUNT(*)":"12"}]}})j");
  // CountText is empty unless the result is Ok, so a refused reply never yields a number.
  EXPECT_EQ(api::CountText(refused), "") << "a refused count is no count";
  // Empty text parses to -1, the same value a counted "-1" gives, so callers cannot tell the two
  // apart.
  EXPECT_EQ(api::ParseCount(""), -1);
}

// ParseId accepts only an optional minus sign and decimal digits that fit in int32_t. Blanks, a
// plus sign, a hex prefix and trailing text are refused, and 2147483648 is refused as one past the
// maximum.
TEST(Result, IdsAreDecimalIntegersThatFit) {
  const std::pair<const char*, std::optional<int32_t>> cases[] = {
      {"0", 0},           {"42", 42},   {"-7", -7}, {"2147483647", 2147483647},
      {"2147483648", {}}, {"", {}},     {" 1", {}}, {"1 ", {}},
      {"12abc", {}},      {"0x10", {}}, {"+3", {}}, {"(0)", {}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(api::ParseId(text), expected);
  }
  EXPECT_EQ(api::ParseCount("-1"), -1);
}

}  // namespace
