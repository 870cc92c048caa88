// Rules the staff, number, plan and announcement windows rely on: serials kept
// once per merchant, groups emptied before they go, staff keys, number serials,
// and dispatch rows that give their numbers back.
#include <sqlite3.h>

#include <set>

#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

class PageRules : public ServerTest {
 protected:
  // Builds a type=7001 form body from the session key, the plan's kid (sent as plan_hid), the
  // staff uid, the category tid and a count, and returns the parsed reply. The test below expects
  // each successful call to take num free numbers of that category.
  Json::Value Dispatch(const Session& s, const std::string& kid, const std::string& uid, const std::string& tid,
                       int num) {
    return Post("type=7001&userkey=" + s.key + "&plan_hid=" + kid + "&user_id=" + uid + "&tid=" + tid +
                "&num=" + std::to_string(num));
  }
  // Counts the merchant's numbers in one category whose status is "0". The dispatch test shows
  // this is the free pool: 20 imported, then 4 + 3 + 5 dispatched, leaves 8.
  int FreeCount(const Session& s, const std::string& tid) {
    return Count(s, "t_numberlist", " and tid=\"" + tid + "\" and status=\"0\"");
  }
};

// For each of four tables, a serial the merchant already has is refused with that table's own
// message, and the row count stays 1. Merchant b then inserts the very same serial string without
// error.
TEST_F(PageRules, ASerialTheMerchantHasIsRefusedAndOtherMerchantsMayUseIt) {
  Session a = NewMerchant("13800000001");
  Session b = NewMerchant("13800000002");
  struct Case {
    std::string table, fields, rest, msg;
  };
  const Case cases[] = {
      {"t_agent_userlist_type", "serialnumber,agentid,names", ",\"组\"", "该分组编号已存在,请重试"},
      {"t_numberType", "serialnumber,agentid,names", ",\"分类\"", "该分类编号已存在,请重试"},
      {"t_callplan", "callserialnumber,agentid,names,ts,sxtime", ",\"计划\",\"提示\",\"2026-01-05 \"",
       "该任务计划编号已存在,请重试"},
      {"t_message", "snaid,agentid,bt,nr,fabuzhe", ",\"标题\",\"内容\",\"我\"", "该公告编号已存在,请重试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // Every case's row starts with the same fixed serial and then the session's agentid, followed
    // by the case's other values. Only the merchant differs between a's and b's inserts.
    auto values = [&](const Session& s) { return "\"1765432100123\",\"" + s.agentid + "\"" + c.rest; };
    Json::Value first = Insert(a, c.table, c.fields, values(a));
    ASSERT_EQ(Code(first, "5004"), "0") << Msg(first, "5004");
    Json::Value again = Insert(a, c.table, c.fields, values(a));
    EXPECT_NE(Code(again, "5004"), "0");
    EXPECT_EQ(Msg(again, "5004"), c.msg);
    EXPECT_EQ(Count(a, c.table), 1);
    Json::Value other = Insert(b, c.table, c.fields, values(b));
    EXPECT_EQ(Code(other, "5004"), "0") << Msg(other, "5004");
    EXPECT_EQ(Count(b, c.table), 1);
  }
  // A serial cannot be moved onto a second row by an update either; keeping a
  // row's own serial is fine.
  std::string hid = AddGroup(a, "第二组");
  std::string cond = "hid=\"" + hid + "\" and agentid=\"" + a.agentid + "\"";
  // The group AddGroup made is told to take the serial the loop already gave a's first group. It
  // must be refused, leaving exactly one row with that serial.
  Json::Value taken = Update(a, "t_agent_userlist_type", "serialnumber=\"1765432100123\"", cond);
  EXPECT_NE(Code(taken, "5002"), "0");
  EXPECT_EQ(Msg(taken, "5002"), "该分组编号已存在,请重试");
  EXPECT_EQ(Count(a, "t_agent_userlist_type", " and serialnumber=\"1765432100123\""), 1);
  std::string own = Rows(a, "t_agent_userlist_type", " and hid=\"" + hid + "\"")[0]["serialnumber"].asString();
  // Writing a row's current serial back to it, together with a new name, is not counted as a clash
  // with itself.
  Json::Value kept = Update(a, "t_agent_userlist_type", "names=\"改名\",serialnumber=\"" + own + "\"", cond);
  EXPECT_EQ(Code(kept, "5002"), "0") << Msg(kept, "5002");
  // The condition matches all of a's groups, at least two here, so giving them one shared serial
  // would duplicate it. The count of 0 afterwards shows the update is refused as a whole rather
  // than applied to one row.
  Json::Value both = Update(a, "t_agent_userlist_type", "serialnumber=\"99\"", "agentid=\"" + a.agentid + "\"");
  EXPECT_NE(Code(both, "5002"), "0");
  EXPECT_EQ(Count(a, "t_agent_userlist_type", " and serialnumber=\"99\""), 0);
}

// A group delete is refused, with the message below, while any staff row points at the group
// through rtypeid. Once the staff member is moved elsewhere, the same delete succeeds.
TEST_F(PageRules, AGroupWithStaffCannotBeDeletedUntilItsStaffHaveGone) {
  Session s = NewMerchant("13800000001");
  std::string full = AddGroup(s, "有人员");
  std::string other = AddGroup(s, "另一组");
  std::string uid = AddStaff(s, full, "13500000001");
  const std::string cond = "hid=\"" + full + "\" and agentid=\"" + s.agentid + "\"";
  Json::Value refused = Delete(s, "t_agent_userlist_type", cond);
  EXPECT_NE(Code(refused, "5003"), "0");
  EXPECT_EQ(Msg(refused, "5003"), "该分组下有人员,请先将人员删除或则移动至其他分组,再删除！");
  EXPECT_EQ(Count(s, "t_agent_userlist_type"), 2);
  // A condition that takes in an empty group too is refused as a whole.
  Json::Value all = Delete(s, "t_agent_userlist_type", "agentid=\"" + s.agentid + "\"");
  EXPECT_NE(Code(all, "5003"), "0");
  EXPECT_EQ(Count(s, "t_agent_userlist_type"), 2);

  // Moving the only staff member into the other group through rtypeid empties the first group, so
  // the same condition can now delete it.
  ASSERT_EQ(Code(Update(s, "t_agent_userlist", "rtypeid=\"" + other + "\"", "uid=\"" + uid + "\""), "5002"), "0");
  Json::Value emptied = Delete(s, "t_agent_userlist_type", cond);
  EXPECT_EQ(Code(emptied, "5003"), "0") << Msg(emptied, "5003");
  EXPECT_EQ(Count(s, "t_agent_userlist_type"), 1);
}

TEST_F(PageRules, AStaffUpdateMayChangeTheKeyWhichStillReadsAsEmpty) {
  Session s = NewMerchant("13800000001");
  std::string uid = AddStaff(s, AddGroup(s, "组"), "13500000001");
  // The update sets both a new password and a new uskey in a single call.
  Json::Value r = Update(s, "t_agent_userlist", "password=\"newpw99\",uskey=\"0123456789ABCDEF0123456789ABCDEF\"",
                         "uid=\"" + uid + "\" and agentid=\"" + s.agentid + "\"");
  ASSERT_EQ(Code(r, "5002"), "0") << Msg(r, "5002");
  // Read through the query interface, uskey comes back blank. The raw SQL below shows the new
  // value really is stored.
  EXPECT_EQ(Rows(s, "t_agent_userlist")[0]["uskey"].asString(), "");
  EXPECT_EQ(Sql("SELECT uskey FROM t_agent_userlist WHERE uid = " + uid),
            std::vector<std::string>{"0123456789ABCDEF0123456789ABCDEF"});
}

TEST_F(PageRules, EveryNumberGetsASerialOfItsOwnWithinItsMerchant) {
  Session a = NewMerchant("13800000001");
  Session b = NewMerchant("13800000002");
  std::string ta = AddCategory(a, "甲");
  std::string tb = AddCategory(b, "乙");
  // Merchant a gets 1200 imported numbers, one single insert and 10 more imports, so 1211 in all.
  // Merchant b gets 30.
  ImportNumbers(a, ta, 1200);
  ImportNumbers(b, tb, 30);
  Json::Value one = Insert(a, "t_numberlist", "agentid,tid,phone,names",
                           "\"" + a.agentid + "\",\"" + ta + "\",\"13900000000\",\"单个\"");
  ASSERT_EQ(Code(one, "5004"), "0") << Msg(one, "5004");
  ImportNumbers(a, ta, 10, 5000);
  // The client cannot choose the serial.
  EXPECT_NE(Code(Insert(a, "t_numberlist", "agentid,tid,phone,names,serialnumber",
                        "\"" + a.agentid + "\",\"" + ta + "\",\"13900000001\",\"x\",\"1\""),
                 "5004"),
            "0");
  // Each merchant's serials must be exactly 10 characters, all digits, and must never repeat
  // within that merchant. The set catches a duplicate at the moment it is inserted.
  for (const Session* s : {&a, &b}) {
    std::set<std::string> seen;
    Json::Value rows = Rows(*s, "t_numberlist");
    for (const auto& row : rows) {
      std::string serial = row["serialnumber"].asString();
      EXPECT_EQ(serial.size(), 10u) << serial;
      EXPECT_EQ(serial.find_first_not_of("0123456789"), std::string::npos) << serial;
      EXPECT_TRUE(seen.insert(serial).second) << "twice: " << serial;
    }
    EXPECT_EQ(seen.size(), rows.size());
  }
  EXPECT_EQ(Count(a, "t_numberlist"), 1211);
}

TEST_F(PageRules, ADatabaseWithoutNumberSerialsGetsThemAtStart) {
  Session a = NewMerchant("13800000001");
  Session b = NewMerchant("13800000002");
  ImportNumbers(a, AddCategory(a, "甲"), 5);
  ImportNumbers(b, AddCategory(b, "乙"), 3);
  // The server is stopped before the database file is changed directly, and restarted after the
  // change.
  server_.Stop();
  // The numbers table as servers before kept it: no serial column.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &db), SQLITE_OK);
  // Dropping the index, then the column, then clearing brenvo_counters leaves the file without
  // serials or counter rows. Startup must supply all of them.
  for (const char* sql : {"DROP INDEX i_number_serial", "ALTER TABLE t_numberlist DROP COLUMN serialnumber",
                          "DELETE FROM brenvo_counters"}) {
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3_close(db);

  RestartServer();
  // The sessions from before the restart are replaced by fresh logins with the same phones and
  // password.
  a = Login("13800000001", "secret123");
  b = Login("13800000002", "secret123");
  std::string tid = Rows(a, "t_numberType")[0]["tid"].asString();
  ImportNumbers(a, tid, 2, 100);
  for (const Session* s : {&a, &b}) {
    std::set<std::string> seen;
    for (const auto& row : Rows(*s, "t_numberlist")) {
      EXPECT_EQ(row["serialnumber"].asString().size(), 10u);
      EXPECT_TRUE(seen.insert(row["serialnumber"].asString()).second);
    }
    // Merchant a had 5 numbers and imports 2 more, giving 7. Merchant b keeps its 3. Each set must
    // hold one distinct serial per row.
    EXPECT_EQ(seen.size(), s == &a ? 7u : 3u);
  }
}

TEST_F(PageRules, DeletingAPlanInThreeStepsGivesItsNumbersBack) {
  Session s = NewMerchant("13800000001");
  std::string hid = AddGroup(s, "组");
  std::string u1 = AddStaff(s, hid, "13500000001");
  std::string u2 = AddStaff(s, hid, "13500000002");
  std::string tid = AddCategory(s, "分类");
  ImportNumbers(s, tid, 20);
  std::string gone = AddPlan(s, "要删的计划");
  std::string stays = AddPlan(s, "留下的计划");
  Link(s, gone, hid);
  Link(s, stays, hid);
  // Plan "gone" takes 4 + 3 numbers across both staff members, and plan "stays" takes 5, all from
  // the same category.
  ASSERT_EQ(Code(Dispatch(s, gone, u1, tid, 4), "7001"), "0");
  ASSERT_EQ(Code(Dispatch(s, gone, u2, tid, 3), "7001"), "0");
  ASSERT_EQ(Code(Dispatch(s, stays, u1, tid, 5), "7001"), "0");
  // A called number goes back too.
  ASSERT_EQ(Code(Update(s, "t_call_umberlist", "status=\"1\",calltime=\"30\"",
                        "plan_hid=\"" + gone + "\" and agentid=\"" + s.agentid + "\""),
                 "5002"),
            "0");
  ASSERT_EQ(FreeCount(s, tid), 8);

  // The order the plan page sends them in: the plan, its links, its dispatch rows.
  const std::string tail = "\" and agentid=\"" + s.agentid + "\"";
  // Each of the three deletes must succeed alone. The numbers come back only after the third
  // delete, which removes the dispatch rows.
  for (const auto& [table, cond] :
       std::vector<std::pair<std::string, std::string>>{{"t_callplan", "kid=\"" + gone + tail},
                                                        {"t_callplan_userlist", "kid=\"" + gone + tail},
                                                        {"t_call_umberlist", "plan_hid=\"" + gone + tail}}) {
    Json::Value r = Delete(s, table, cond);
    EXPECT_EQ(Code(r, "5003"), "0") << table << ": " << Msg(r, "5003");
  }
  // The 8 numbers still free plus gone's 7 returned numbers make 15.
  EXPECT_EQ(FreeCount(s, tid), 15);
  EXPECT_EQ(Count(s, "t_callplan"), 1);
  EXPECT_EQ(Count(s, "t_callplan_userlist"), 1);
  // Only the 5 rows dispatched to "stays" remain, along with its single link and plan.
  EXPECT_EQ(Count(s, "t_call_umberlist"), 5);
  // Every dispatched number is in exactly one dispatch row, every free one in none.
  std::set<std::string> dispatched;
  for (const auto& row : Rows(s, "t_call_umberlist")) EXPECT_TRUE(dispatched.insert(row["bid"].asString()).second);
  for (const auto& row : Rows(s, "t_numberlist")) {
    // A number must have status "1" exactly when its bid appears in some remaining dispatch row,
    // and "0" otherwise.
    EXPECT_EQ(row["status"].asString(), dispatched.count(row["bid"].asString()) ? "1" : "0") << row["bid"];
  }
  // The freed numbers can be dispatched again.
  EXPECT_EQ(Code(Dispatch(s, stays, u2, tid, 15), "7001"), "0");
  EXPECT_EQ(FreeCount(s, tid), 0);
}

TEST_F(PageRules, DemoDataFillsEveryPageWithSeveralPagesWhereThereArePages) {
  // Demo data is created for a new login and then inspected through that login's session.
  ASSERT_TRUE(server_.service().AddDemoData("13800000000", "demo123456"));
  Session s = Login("13800000000", "demo123456");
  Json::Value groups = Rows(s, "t_agent_userlist_type");
  ASSERT_GE(groups.size(), 3u);
  for (const auto& g : groups) {
    // Every demo group must hold at least 3 staff members.
    EXPECT_GE(Count(s, "t_agent_userlist", " and rtypeid=\"" + g["hid"].asString() + "\""), 3) << g["names"];
  }
  Json::Value categories = Rows(s, "t_numberType");
  ASSERT_GE(categories.size(), 3u);
  for (const auto& c : categories) {
    // More than two pages of 50 on the number page.
    EXPECT_GT(Count(s, "t_numberlist", " and tid=\"" + c["tid"].asString() + "\""), 100) << c["names"];
  }
  Json::Value plans = Rows(s, "t_callplan");
  ASSERT_GE(plans.size(), 2u);
  for (const auto& p : plans) {
    SCOPED_TRACE(p["names"].asString());
    const std::string kid = p["kid"].asString();
    EXPECT_GT(Count(s, "t_callplan_userlist", " and kid=\"" + kid + "\""), 0);
    // The view must list more than one row for each plan.
    EXPECT_GT(Count(s, "callplanlist_vi", " and kid=\"" + kid + "\""), 1);
    // Each plan must have dispatch rows in each of the statuses 0, 1 and 2.
    for (const char* status : {"0", "1", "2"}) {
      EXPECT_GT(Count(s, "t_call_umberlist", " and plan_hid=\"" + kid + "\" and status=\"" + status + "\""), 0)
          << status;
    }
  }
  // One staff member's numbers fill more than two pages of the plan page's list.
  Json::Value one = Rows(s, "callplanlist_vi", " and kid=\"" + plans[0]["kid"].asString() + "\"")[0];
  EXPECT_GT(
      Count(s, "t_call_umberlist",
            " and plan_hid=\"" + plans[0]["kid"].asString() + "\" and user_uid=\"" + one["uid"].asString() + "\""),
      100);
  Json::Value messages = Rows(s, "t_message");
  ASSERT_GE(messages.size(), 3u);
  for (const auto& m : messages) {
    // Every announcement must have at least one recipient row, matched by its snaid.
    EXPECT_GT(Count(s, "t_message_send_userlist", " and snaid=\"" + m["snaid"].asString() + "\""), 0) << m["bt"];
  }
  // The demo's own serials are unique like the client's.
  for (const auto& [table, column] :
       std::vector<std::pair<std::string, std::string>>{{"t_agent_userlist_type", "serialnumber"},
                                                        {"t_numberType", "serialnumber"},
                                                        {"t_callplan", "callserialnumber"},
                                                        {"t_message", "snaid"},
                                                        {"t_numberlist", "serialnumber"}}) {
    // Uniqueness is checked by collecting each row's serial into a set. Any repeat makes the set
    // smaller than the row count.
    std::set<std::string> seen;
    Json::Value rows = Rows(s, table);
    for (const auto& row : rows) seen.insert(row[column].asString());
    EXPECT_EQ(seen.size(), rows.size()) << table;
  }
}

}  // namespace
}  // namespace brenvo::server::testing
