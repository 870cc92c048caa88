// How request 7001 reads its quantity: what the client's demand check and the
// server agree on (blanks around it, a leading "+"), and nothing looser.

#include <string>

#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

// Adds nothing to ServerTest; the test builds its own merchant, group, staff member, category and
// plan.
class DispatchQuantity : public ServerTest {};

TEST_F(DispatchQuantity, BlanksAroundAndALeadingPlusAreTakenAnythingElseIsRefused) {
  Session s = NewMerchant("13800000001");
  const std::string hid = AddGroup(s, "组");
  const std::string uid = AddStaff(s, hid, "13500000001");
  const std::string tid = AddCategory(s, "号码");
  const std::string kid = AddPlan(s, "计划");
  Link(s, kid, hid);
  // 200 numbers cover every accepted case (20+20+5+7+3+4+12 = 71), so no refusal here can come
  // from running out of free numbers.
  ImportNumbers(s, tid, 200);

  // In the bodies %20 is a space, %09, %0A and %0D other blanks, and %2B a plus sign.
  const struct {
    const char* num;  // as it travels in the body (percent-escaped)
    int dispatched;   // 0: refused
  } cases[] = {
      {"%2020", 20},  {"20%20", 20}, {"%2B5", 5},  {"%20%2B7%20", 7}, {"%09%0A3%0D", 3}, {"+4", 4},
      {"0012", 12},   {"5x", 0},     {"-3", 0},    {"", 0},           {"%2B", 0},        {"%2B%2B5", 0},
      {"%2B%205", 0}, {"%2B-5", 0},  {"-%2B5", 0}, {"5%205", 0},      {"%2B0", 0},       {"0", 0},
      {"100001", 0},  {"%015", 0},   {"5%01", 0},  {"1.5", 0},        {"%A3%B5", 0},     {"99999999999999", 0},
  };
  // Running sum of accepted quantities; a refused case adds nothing, so the dispatch count must
  // not move.
  int total = 0;
  for (const auto& c : cases) {
    const Json::Value r =
        Post("type=7001&userkey=" + s.key + "&plan_hid=" + kid + "&user_id=" + uid + "&tid=" + tid + "&num=" + c.num);
    if (c.dispatched > 0) {
      EXPECT_EQ(Code(r, "7001"), "0") << c.num << " " << Msg(r, "7001");
      EXPECT_EQ(Msg(r, "7001"), "成功派发" + std::to_string(c.dispatched) + "个号码") << c.num;
      total += c.dispatched;
    } else {
      EXPECT_EQ(Code(r, "7001"), "1") << c.num;
      EXPECT_EQ(Msg(r, "7001"), "派发数量必须是1到100000之间的整数") << c.num;
    }
    // Checked after each case, so a refusal that still moved numbers fails on the case that caused
    // it.
    EXPECT_EQ(Count(s, "t_call_umberlist"), total) << c.num;
  }
  // The number list must mark as dispatched exactly as many numbers as the dispatch table holds.
  EXPECT_EQ(Count(s, "t_numberlist", "  and status=\"1\""), total);
}

}  // namespace
}  // namespace brenvo::server::testing
