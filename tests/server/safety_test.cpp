/*
 * Checks that the server refuses requests outside what a session may do, and that the refused
 * requests leave data unchanged. It covers crafted tables, fields, values and conditions in
 * queries, updates, deletes and inserts; reads and writes across merchants; missing, wrong or
 * ended sessions; rules for ordinary and super administrators; and malformed or oversized bodies.
 * Most tests populate a merchant, take a Snapshot of its eleven tables, send the requests, and
 * then compare a fresh Snapshot with the first. One test edits the server's database file directly
 * through sqlite3.
 */
#include <sqlite3.h>

#include <thread>

#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

class Safety : public ServerTest {
 protected:
  // The ids Populated creates, kept so later requests can aim at exactly these rows.
  struct Merchant {
    Session s;
    std::string hid, uid, tid, kid;
  };

  // Builds one merchant with a group, one staff member in it, a category, a plan linked to that
  // group, and ten numbers. The same kinds of rows exist for every merchant made here.
  Merchant Populated(const std::string& phone, const std::string& staff_phone) {
    Merchant m;
    m.s = NewMerchant(phone);
    m.hid = AddGroup(m.s, "组");
    m.uid = AddStaff(m.s, m.hid, staff_phone);
    m.tid = AddCategory(m.s, "分类");
    m.kid = AddPlan(m.s, "计划");
    Link(m.s, m.kid, m.hid);
    // The last argument is 0 for 13800000001 and 100 for any other phone, so two merchants
    // populated in one test import with different values.
    ImportNumbers(m.s, m.tid, 10, phone == "13800000001" ? 0 : 100);
    return m;
  }

  // Every row the merchant has, table by table, as JSON text.
  std::string Snapshot(const Session& s) {
    std::string out;
    for (const char* t :
         {"t_agent", "t_agent_operator", "t_agent_userlist_type", "t_agent_userlist", "t_numberType", "t_numberlist",
          "t_callplan", "t_callplan_userlist", "t_call_umberlist", "t_message", "t_message_send_userlist"}) {
      // Rows are read through the merchant's own session. toStyledString makes two snapshots
      // comparable as plain text, so any changed, added or removed row makes them differ.
      out += std::string(t) + ":" + Rows(s, t).toStyledString();
    }
    return out;
  }
};

TEST_F(Safety, InjectionAttemptsAreRefusedAndChangeNothing) {
  Merchant m = Populated("13800000001", "13500000001");
  const std::string A = m.s.agentid;
  const std::string before = Snapshot(m.s);
  const std::string k = "&userkey=" + m.s.key;
  // Each body tries to reach beyond one merchant's rows or one statement. The tries include a
  // stacked statement, escaped or single quotes, SQL comments, a subquery, rowid, another table's
  // column, an empty or blank condition, a table name carrying a second statement, a system table,
  // an expression or a protected column in value, trailing SQL in an insert, an id or owned field,
  // a sort with a statement, a field with a subquery, and a condition on the password column.
  const std::string attempts[] = {
      "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A + "\" or 1=1; DELETE FROM t_numberlist",
      "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A + "\\\" or \\\"1\\\"=\\\"1\"",
      "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A + "\" or '1'='1'",
      "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A + "\" -- comment",
      "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A + "\" /* comment */",
      "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A +
          "\" and bid=(select max(bid) from t_numberlist)",
      "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A + "\" and rowid>\"0\"",
      "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A + "\" and t_agent.status=\"0\"",
      "type=5003" + k + "&table=t_numberlist&condition=",
      "type=5003" + k + "&table=t_numberlist&condition=  ",
      "type=5003" + k + "&table=t_numberlist;DELETE FROM t_agent&condition=agentid=\"" + A + "\"",
      "type=5003" + k + "&table=sqlite_master&condition=agentid=\"" + A + "\"",
      "type=5002" + k + "&table=t_numberlist&value=names=\"x\" where 1=1 --&condition=agentid=\"" + A + "\"",
      "type=5002" + k + "&table=t_numberlist&value=names=phone&condition=agentid=\"" + A + "\"",
      "type=5002" + k + "&table=t_numberlist&value=status=\"0\"&condition=agentid=\"" + A + "\"",  // not assignable
      "type=5002" + k + "&table=t_numberlist&value=agentid=\"99999\"&condition=agentid=\"" + A + "\"",
      "type=5002" + k + "&table=t_numberlist&value=bid=\"1\"&condition=agentid=\"" + A + "\"",
      "type=5002" + k + "&table=t_agent&value=status=\"1\"&condition=agentid=\"" + A + "\"",
      "type=5002" + k + "&table=callplanlist_vi&value=names=\"x\"&condition=agentid=\"" + A + "\"",
      "type=5004" + k + "&table=t_numberType&field=serialnumber,agentid,names&value=\"1\",\"" + A +
          "\",\"x\"); DROP TABLE t_agent; --",
      "type=5004" + k + "&table=t_numberType&field=serialnumber,agentid,names,tid&value=\"1\",\"" + A +
          "\",\"x\",\"1\"",
      "type=5004" + k + "&table=t_call_umberlist&field=agentid,bid&value=\"" + A + "\",\"1\"",
      "type=5004" + k + "&table=t_agent&field=agentid,names&value=\"" + A + "\",\"x\"",
      "type=5001" + k + "&table=t_numberlist&field=*&condition=agentid=\"" + A + "\"&sort=bid; DROP TABLE t_agent",
      "type=5001" + k + "&table=t_numberlist&field=*, (SELECT password FROM t_agent_operator)&condition=agentid=\"" +
          A + "\"",
      "type=5001" + k + "&table=sqlite_master&field=*&condition=agentid=\"" + A + "\"",
      "type=5001" + k + "&table=t_agent_operator&field=*&condition=agentid=\"" + A + "\" and password LIKE \"p%\"",
  };
  for (const auto& body : attempts) {
    Json::Value r = Post(body);
    // The reply member is the four digits after "type=". For "type=5003&..." substr(5, 4) gives
    // "5003".
    std::string type = body.substr(5, 4);
    EXPECT_EQ(Code(r, type), "1") << body;
    EXPECT_FALSE(Msg(r, type).empty()) << body;
  }
  // Every attempt was refused with a message, and every row is still as it was.
  EXPECT_EQ(Snapshot(m.s), before);
}

TEST_F(Safety, OneMerchantNeverReadsOrChangesAnothersRows) {
  Merchant a = Populated("13800000001", "13500000001");
  Merchant b = Populated("13800000002", "13500000002");
  const std::string b_before = Snapshot(b.s);
  ASSERT_NE(a.s.agentid, b.s.agentid);

  // Reads: whatever the condition, only the merchant's own rows come back.
  const std::string reads[] = {"bid>\"0\"",
                               "1=1",
                               "agentid!=\"" + a.s.agentid + "\"",
                               "NOT agentid=\"" + a.s.agentid + "\"",
                               "agentid=\"" + a.s.agentid + "\" or 1=1",
                               "tid=\"" + b.tid + "\"",
                               ""};
  // Each read must succeed, and every row it returns must carry a's agentid. So the merchant's own
  // scope holds whatever the condition says.
  for (const auto& cond : reads) {
    Json::Value r = Query(a.s, "t_numberlist", "*", cond);
    ASSERT_EQ(Code(r, "5001"), "0") << cond;
    for (const auto& row : r["5001"]["dataoA"]) EXPECT_EQ(row["agentid"].asString(), a.s.agentid) << cond;
  }
  // The views are checked the same way, with a condition that matches everything.
  for (const char* view :
       {"callplanlist_vi", "renyuan", "t_callplan_userlistvi", "renyuanjihuabiao", "tj_renwujihua"}) {
    for (const auto& row : Query(a.s, view, "*", "1=1")["5001"]["dataoA"]) {
      EXPECT_EQ(row["agentid"].asString(), a.s.agentid) << view;
    }
  }
  // Naming b's agentid outright is refused, not answered with an empty list, both for numbers and
  // for the account table.
  EXPECT_EQ(Code(Query(a.s, "t_numberlist", "*", "agentid=\"" + b.s.agentid + "\""), "5001"), "1");
  EXPECT_EQ(Code(Query(a.s, "t_agent", "*", "agentid=\"" + b.s.agentid + "\""), "5001"), "1");

  // Writes aimed at the other merchant's rows find nothing to change.
  Update(a.s, "t_numberlist", "names=\"hacked\"", "bid>\"0\"");
  Update(a.s, "t_agent_userlist", "names=\"hacked\"", "uid=\"" + b.uid + "\"");
  Delete(a.s, "t_agent_userlist", "uid=\"" + b.uid + "\"");
  Delete(a.s, "t_numberlist", "NOT agentid=\"" + a.s.agentid + "\"");
  Delete(a.s, "t_callplan_userlist", "1=1");
  Delete(a.s, "t_numberType", "tid=\"" + b.tid + "\"");
  // Inserts cannot name the other merchant or point at its rows.
  struct Refused {
    // One insert a's session must not make. It either names b's agentid or points a group, plan or
    // staff id at b's rows.
    std::string table, fields, values;
  } refused[] = {
      {"t_agent_userlist_type", "serialnumber,agentid,names", "\"1\",\"" + b.s.agentid + "\",\"x\""},
      {"t_agent_userlist", "agentid,rtypeid,phone,password", "\"" + a.s.agentid + "\",\"" + b.hid + "\",\"1\",\"p\""},
      {"t_callplan_userlist", "agentid,kid,hid", "\"" + a.s.agentid + "\",\"" + a.kid + "\",\"" + b.hid + "\""},
      {"t_callplan_userlist", "agentid,kid,hid", "\"" + a.s.agentid + "\",\"" + b.kid + "\",\"" + a.hid + "\""},
      {"t_message_send_userlist", "agentid,snaid,uid", "\"" + a.s.agentid + "\",\"1\",\"" + b.uid + "\""},
  };
  // Each refused insert is reported under 5004 with code 1, and the table and values are printed
  // on failure.
  for (const auto& r : refused) {
    EXPECT_EQ(Code(Insert(a.s, r.table, r.fields, r.values), "5004"), "1") << r.table << " " << r.values;
  }
  // Moving its own numbers or staff into the other merchant's category or group is refused.
  EXPECT_EQ(Code(Update(a.s, "t_numberlist", "tid=\"" + b.tid + "\"", "tid=\"" + a.tid + "\""), "5002"), "1");
  EXPECT_EQ(Code(Update(a.s, "t_agent_userlist", "rtypeid=\"" + b.hid + "\"", "uid=\"" + a.uid + "\""), "5002"), "1");
  // Dispatch with the other merchant's plan, staff or category.
  const std::string ids[][3] = {{b.kid, a.uid, a.tid}, {a.kid, b.uid, a.tid}, {a.kid, a.uid, b.tid}};
  for (const auto& id : ids) {
    Json::Value r =
        Post("type=7001&userkey=" + a.s.key + "&plan_hid=" + id[0] + "&user_id=" + id[1] + "&tid=" + id[2] + "&num=1");
    EXPECT_EQ(Code(r, "7001"), "1");
  }
  EXPECT_EQ(Snapshot(b.s), b_before);
  // The insert that got the merchant's own agentid by itself.
  ASSERT_EQ(Code(Insert(a.s, "t_numberType", "serialnumber,names", "\"5\",\"无商户号\""), "5004"), "0");
  EXPECT_EQ(Count(a.s, "t_numberType", " and names=\"无商户号\""), 1);
  EXPECT_EQ(Snapshot(b.s), b_before);
}

TEST_F(Safety, NoValidSessionNoData) {
  Merchant m = Populated("13800000001", "13500000001");
  const std::string before = Snapshot(m.s);
  const std::string A = m.s.agentid;
  // Four bad keys: empty, a well-formed 32-character hex key, the real key with one extra
  // character, and a single space.
  for (const std::string& key : std::vector<std::string>{"", "0123456789abcdef0123456789abcdef", m.s.key + "x", " "}) {
    const std::string k = "&userkey=" + key;
    const std::string bodies[] = {
        "type=5001" + k + "&table=t_numberlist&field=*&condition=agentid=\"" + A + "\"&sort=&page=-1&num=0",
        "type=5002" + k + "&table=t_numberlist&value=names=\"x\"&condition=agentid=\"" + A + "\"",
        "type=5003" + k + "&table=t_numberlist&condition=agentid=\"" + A + "\"",
        "type=5004" + k + "&table=t_numberType&field=agentid,names&value=\"" + A + "\",\"x\"",
        "type=6002" + k + "&user_filekey=a_b",
        "type=7001" + k + "&plan_hid=" + m.kid + "&user_id=" + m.uid + "&tid=" + m.tid + "&num=1",
    };
    // Each request type, including 6002 and dispatch, gets the same session message and no dataoA
    // at all. The upload under member "up" is refused too.
    for (const auto& body : bodies) {
      Json::Value r = Post(body);
      std::string type = body.substr(5, 4);
      EXPECT_EQ(Code(r, type), "1") << body;
      EXPECT_EQ(Msg(r, type), "登录已失效,请重新登录") << body;
      EXPECT_FALSE(r[type].isMember("dataoA")) << body;
    }
    EXPECT_EQ(Code(Upload("a_13700000000", key), "up"), "1");
  }
  // Without the key at all.
  EXPECT_EQ(Code(Post("type=5001&table=t_agent&field=*&condition=agentid=\"" + A + "\""), "5001"), "1");
  EXPECT_EQ(Snapshot(m.s), before);

  // A deleted operator's session ends with it.
  ASSERT_EQ(Code(Insert(m.s, "t_agent_operator", "agentid,userkey,types,names,phone,password",
                        "\"" + A + "\",\"K\",\"1\",\"op\",\"13600000001\",\"pw1234\""),
                 "5004"),
            "0");
  Session op = Login("13600000001", "pw1234");
  ASSERT_EQ(Code(Query(op, "t_numberType", "*", "agentid=\"" + A + "\""), "5001"), "0");
  ASSERT_EQ(Code(Delete(m.s, "t_agent_operator", "phone=\"13600000001\""), "5003"), "0");
  // The query that succeeded before the delete is now refused.
  EXPECT_EQ(Code(Query(op, "t_numberType", "*", "agentid=\"" + A + "\""), "5001"), "1");

  // A disabled merchant can neither log in nor go on with an open session.
  sqlite3* db = nullptr;
  // Opens the server's database file while the server is running. The busy timeout lets the write
  // wait up to 10 seconds for the server's locks instead of failing at once with SQLITE_BUSY.
  ASSERT_EQ(sqlite3_open((dir_ / "server.db").string().c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 10000);
  // Sets status '1' on every t_agent row. This merchant has the only one here.
  EXPECT_EQ(sqlite3_exec(db, "UPDATE t_agent SET status = '1'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // Login is now refused with the disabled-account message, and the session opened before gets the
  // session message.
  EXPECT_EQ(Msg(Post("type=1002&phone=13800000001&password=secret123"), "1002"), "该商户账户已被禁用");
  EXPECT_EQ(Msg(Query(m.s, "t_numberType", "*", "agentid=\"" + A + "\""), "5001"), "登录已失效,请重新登录");
}

TEST_F(Safety, IdsOfDeletedRowsNeverComeBack) {
  Session boss = NewMerchant("13800000001");
  const std::string A = boss.agentid;
  ASSERT_EQ(Code(Insert(boss, "t_agent_operator", "agentid,userkey,types,names,phone,password",
                        "\"" + A + "\",\"K\",\"1\",\"普通\",\"13600000001\",\"pw1234\""),
                 "5004"),
            "0");
  Session op = Login("13600000001", "pw1234");
  // The deleted operator's lid is kept so the next operator created can be compared with it.
  const std::string op_lid = Rows(boss, "t_agent_operator", " and phone=\"13600000001\"")[0]["lid"].asString();
  ASSERT_EQ(Code(Delete(boss, "t_agent_operator", "phone=\"13600000001\""), "5003"), "0");
  // The next operator made anywhere must not inherit the deleted one's session.
  Session other = NewMerchant("13800000002");
  // The new merchant's first operator must get a new lid, not the one freed by the delete.
  EXPECT_NE(Rows(other, "t_agent_operator")[0]["lid"].asString(), op_lid);
  // The old session, whose operator row is gone, is still refused even with a condition that
  // matches everything, and it gets no dataoA.
  Json::Value r = Query(op, "t_agent", "*", "1=1");
  EXPECT_EQ(Msg(r, "5001"), "登录已失效,请重新登录");
  EXPECT_FALSE(r["5001"].isMember("dataoA"));

  // Rows that refer to a deleted staff member, category or plan by id do not pass to a new one.
  const std::string hid = AddGroup(boss, "组");
  const std::string uid = AddStaff(boss, hid, "13500000001");
  const std::string tid = AddCategory(boss, "分类");
  const std::string kid = AddPlan(boss, "计划");
  // All three rows are deleted before new ones are added, so a reused id would show up in the
  // comparisons below.
  ASSERT_EQ(Code(Delete(boss, "t_agent_userlist", "uid=\"" + uid + "\""), "5003"), "0");
  ASSERT_EQ(Code(Delete(boss, "t_numberType", "tid=\"" + tid + "\""), "5003"), "0");
  ASSERT_EQ(Code(Delete(boss, "t_callplan", "kid=\"" + kid + "\""), "5003"), "0");
  EXPECT_NE(AddStaff(boss, hid, "13500000002"), uid);
  EXPECT_NE(AddCategory(boss, "新分类"), tid);
  EXPECT_NE(AddPlan(boss, "新计划"), kid);
}

TEST_F(Safety, OrdinaryAdministratorIsRefusedWhatOnlySuperAdministratorsMayDo) {
  Merchant m = Populated("13800000001", "13500000001");
  const std::string A = m.s.agentid;
  // types "1" makes this operator an ordinary administrator. The forbidden requests below are sent
  // with its session.
  ASSERT_EQ(Code(Insert(m.s, "t_agent_operator", "agentid,userkey,types,names,phone,password",
                        "\"" + A + "\",\"K\",\"1\",\"普通\",\"13600000001\",\"pw1234\""),
                 "5004"),
            "0");
  Session op = Login("13600000001", "pw1234");
  const std::string before = Snapshot(m.s);
  // The lid of the initial account, the one whose phone is the merchant's own, which the ordinary
  // operator tries to delete and edit.
  const std::string lid = Rows(m.s, "t_agent_operator", " and phone=\"13800000001\"")[0]["lid"].asString();
  struct Forbidden {
    std::string type, body;
  } forbidden[] = {
      {"5003", "&table=t_agent_userlist&condition=uid=\"" + m.uid + "\" and agentid=\"" + A + "\""},
      {"5003", "&table=t_agent_userlist_type&condition=hid=\"" + m.hid + "\" and agentid=\"" + A + "\""},
      {"5003", "&table=t_numberType&condition=tid=\"" + m.tid + "\" and agentid=\"" + A + "\""},
      {"5003", "&table=t_numberlist&condition=tid=\"" + m.tid + "\" and agentid=\"" + A + "\""},
      {"5003", "&table=t_callplan&condition=kid=\"" + m.kid + "\" and agentid=\"" + A + "\""},
      {"5003", "&table=t_call_umberlist&condition=plan_hid=\"" + m.kid + "\" and agentid=\"" + A + "\""},
      {"5003", "&table=t_agent_operator&condition=lid=\"" + lid + "\" and agentid=\"" + A + "\""},
      {"5004", "&table=t_agent_operator&field=agentid,userkey,types,names,phone,password&value=\"" + A +
                   "\",\"K\",\"0\",\"x\",\"13600000002\",\"pw1234\""},
      {"5002",
       "&table=t_agent_operator&value=password=\"newpass\"&condition=lid=\"" + lid + "\" and  agentid=\"" + A + "\""},
      {"5002", "&table=t_agent_operator&value=types=\"0\"&condition=phone=\"13600000001\" and  agentid=\"" + A + "\""},
  };
  // Each request gets the ordinary-administrator message: deleting staff, groups, categories,
  // numbers, plans, dispatched numbers or operators, adding an operator, and changing an
  // operator's password or type.
  for (const auto& f : forbidden) {
    Json::Value r = Post("type=" + f.type + "&userkey=" + op.key + f.body);
    EXPECT_EQ(Code(r, f.type), "1") << f.body;
    EXPECT_EQ(Msg(r, f.type), "普通管理员无权进行此操作") << f.body;
  }
  EXPECT_EQ(Snapshot(m.s), before);
  // What an ordinary administrator may do still works.
  EXPECT_FALSE(AddGroup(op, "普通管理员的分组").empty());
  EXPECT_EQ(Code(Post("type=7001&userkey=" + op.key + "&plan_hid=" + m.kid + "&user_id=" + m.uid + "&tid=" + m.tid +
                      "&num=2"),
                 "7001"),
            "0");
}

TEST_F(Safety, SuperAdministratorRulesProtectTheInitialAccountAndOneself) {
  Session boss = NewMerchant("13800000001");
  const std::string A = boss.agentid;
  // Two more super administrators (types "0") besides the initial account. After this, four
  // operators exist.
  for (const char* phone : {"13600000001", "13600000002"}) {
    ASSERT_EQ(Code(Insert(boss, "t_agent_operator", "agentid,userkey,types,names,phone,password",
                          "\"" + A + "\",\"K\",\"0\",\"超管\",\"" + phone + "\",\"pw1234\""),
                   "5004"),
              "0");
  }
  ASSERT_EQ(Code(Insert(boss, "t_agent_operator", "agentid,userkey,types,names,phone,password",
                        "\"" + A + "\",\"K\",\"1\",\"普通\",\"13600000003\",\"pw1234\""),
                 "5004"),
            "0");
  Session second = Login("13600000001", "pw1234");
  struct Case {
    // The session that sends the request: boss, the initial account, or second, a later super
    // administrator.
    const Session* who;
    std::string type, table_value_cond;
    std::string msg;
  } cases[] = {
      {&second, "5003", "&table=t_agent_operator&condition=phone=\"13600000002\"",
       "您账户不是初始超级管理员登录账号,不能删除超级管理员!"},
      {&second, "5003", "&table=t_agent_operator&condition=phone=\"13800000001\"",
       "您账户不是初始超级管理员登录账号,不能删除超级管理员!"},
      {&second, "5003", "&table=t_agent_operator&condition=phone=\"13600000001\"", "您不能删除自己呢!"},
      {&boss, "5003", "&table=t_agent_operator&condition=phone=\"13800000001\"", "您不能删除自己呢!"},
      {&boss, "5002", "&table=t_agent_operator&value=types=\"1\"&condition=phone=\"13800000001\"",
       "不能修改自己的账户类型"},
      {&second, "5002", "&table=t_agent_operator&value=types=\"1\"&condition=phone=\"13800000001\"",
       "不能修改初始超级管理员的账户类型"},
      {&boss, "5004",
       "&table=t_agent_operator&field=agentid,types,names,phone,password&value=\"" + A +
           "\",\"1\",\"x\",\"13600000003\",\"pw\"",
       "该手机号已被使用"},
      {&boss, "5004",
       "&table=t_agent_operator&field=agentid,types,names,phone,password&value=\"" + A +
           "\",\"7\",\"x\",\"13600000009\",\"pw\"",
       "账户类型错误"},
  };
  // Only the initial account may delete super administrators, and nobody may delete themselves. No
  // one changes their own type, and a later super administrator cannot change the initial
  // account's type. An insert must use an unused phone, and a type such as 7 is refused.
  for (const auto& c : cases) {
    Json::Value r = Post("type=" + c.type + "&userkey=" + c.who->key + c.table_value_cond);
    EXPECT_EQ(Code(r, c.type), "1") << c.table_value_cond;
    EXPECT_EQ(Msg(r, c.type), c.msg) << c.table_value_cond;
  }
  // All four operators remain after the refusals: the initial account, two super administrators
  // and one ordinary one.
  EXPECT_EQ(Count(boss, "t_agent_operator"), 4);
  // The initial super administrator may delete another super administrator; any
  // super administrator may delete an ordinary one.
  EXPECT_EQ(Code(Delete(second, "t_agent_operator", "phone=\"13600000003\""), "5003"), "0");
  EXPECT_EQ(Code(Delete(boss, "t_agent_operator", "phone=\"13600000002\""), "5003"), "0");
  EXPECT_EQ(Count(boss, "t_agent_operator"), 2);
  // A password change is stored hashed and works for the next login; an empty one keeps the old.
  ASSERT_EQ(Code(Update(boss, "t_agent_operator", "password=\"changed1\"", "phone=\"13600000001\""), "5002"), "0");
  ASSERT_EQ(Code(Update(boss, "t_agent_operator", "names=\"改名\",password=\"\"", "phone=\"13600000001\""), "5002"),
            "0");
  // Only the changed password logs in, which shows the empty password in the second update kept
  // "changed1".
  EXPECT_EQ(Code(Post("type=1002&phone=13600000001&password=pw1234"), "1002"), "1");
  EXPECT_EQ(Code(Post("type=1002&phone=13600000001&password=changed1"), "1002"), "0");
}

TEST_F(Safety, MalformedRequestsGetJsonRefusalsAndTheServerKeepsServing) {
  Session s = NewMerchant("13800000001");
  struct Case {
    std::string body;
    std::string member;  // the reply member that carries the refusal
  } cases[] = {
      {"", "0"},
      {"garbage", "0"},
      {"u=xxxxxx", "0"},  // no type
      {"type=", "0"},
      {"type=abc&x=1", "0"},
      {"type=4242", "0"},                                                               // unknown type
      {"type=5001&userkey=" + s.key + "&table=t_numberlist&condition=%81%20", "5001"},  // invalid GBK
      {"type=5001&userkey=" + s.key + "&table=t_numberlist&field=*&condition=\x81", "5001"},
      {"type=5001&userkey=" + s.key + "&table=t_numberlist&field=*&condition=a%00b", "5001"},
      {"type=5001&userkey=" + s.key + "&table=t_numberlist&field=*&condition=agentid%3D%22x", "5001"},
      {"type=5001&userkey=" + s.key, "5001"},                                  // missing keys
      {"type=5001&userkey=" + s.key + "&table=t_numberlist&field=*", "5001"},  // no condition
      {"type=5001&userkey=" + s.key + "&table=t_numberlist&field=*&condition=agentid=\"" + s.agentid +
           "\"&page=x&num=1",
       "5001"},
      {"type=5004&userkey=" + s.key + "&table=t_numberType", "5004"},
      {"type=7001&userkey=" + s.key + "&plan_hid=1", "7001"},
      {"type=6001&userkey=a", "6001"},
      {"type=1002&phone=1", "1002"},
      {std::string("type=5001&\xff\xfe=\x01\x02"), "5001"},
      {std::string(100000, '&'), "0"},
      {std::string(100000, '('), "0"},
  };
  // Each reply must be a JSON object with exactly one member, code 1 and a non-empty message. The
  // server check after each case shows the server still answers.
  for (const auto& c : cases) {
    std::string text = PostBytes(c.body);
    Json::Value r = ParseJson(text);
    ASSERT_TRUE(r.isObject()) << c.body.substr(0, 80);
    EXPECT_EQ(r.size(), 1u) << text;
    EXPECT_EQ(Code(r, c.member), "1") << c.body.substr(0, 80) << " -> " << text;
    EXPECT_FALSE(Msg(r, c.member).empty()) << text;
    EXPECT_EQ(Code(Post("type=9999&u=xxxxxx"), "9999"), "0");
  }
  // Escapes that are not two hex digits stay as they are.
  Json::Value kept = Insert(s, "t_numberType", "agentid,names", "\"" + s.agentid + "\",\"100%zz%4\"");
  ASSERT_EQ(Code(kept, "5004"), "0");
  // The stored name keeps "%zz" and the trailing "%4" exactly as they were sent.
  EXPECT_EQ(Rows(s, "t_numberType")[0]["names"].asString(), "100%zz%4");
  // Other methods and paths also answer in JSON.
  auto get = client_->Get("/");
  ASSERT_TRUE(get);
  // A GET to / is answered under member "0" with code 1, just as a body without a type is.
  EXPECT_EQ(Code(ParseJson(get->body), "0"), "1");
}

TEST_F(Safety, OversizeBodiesAreRefusedInJson) {
  // A second server with its own options. Port 0 lets Start pick a free port and return it, and
  // max_body limits bodies to 4096 bytes.
  Server small;
  Options options;
  options.port = 0;
  options.http.max_body = 4096;
  int port = small.Start(options);
  httplib::Client c("127.0.0.1", port);
  // The body is 12 + 5000 = 5012 bytes, over the 4096 limit. The reply is HTTP 413, still with a
  // JSON refusal under "0".
  auto big = c.Post("/", "type=9999&u=" + std::string(5000, 'x'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(Code(ParseJson(big->body), "0"), "1");
  // A small body sent to the same server afterwards is still answered normally.
  auto ok = c.Post("/", "type=9999&u=xxxxxx", "application/x-www-form-urlencoded");
  ASSERT_TRUE(ok);
  EXPECT_EQ(Code(ParseJson(ok->body), "9999"), "0");
  // Bodies far above the form limit of the HTTP library still reach the server.
  std::string cond = "agentid=\"1\"";
  while (cond.size() < 20000) cond += " or bid=\"1\"";
  // The condition has grown past 20000 characters. The reply is the session message, which shows
  // the body got through the HTTP layer to the request handler.
  auto large = client_->Post("/", "type=5001&userkey=x&table=t_numberlist&field=*&condition=" + cond,
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(large);
  EXPECT_EQ(Msg(ParseJson(large->body), "5001"), "登录已失效,请重新登录");
}

}  // namespace
}  // namespace brenvo::server::testing
