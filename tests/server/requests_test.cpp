// The request bodies the desktop client sends, byte for byte (GBK, free text
// escaped over its GBK bytes), against a merchant with demo data; each reply is
// checked for the shape and members the client reads.
#include <cstdio>
#include <map>

#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

// The client's escape of free text: every GBK byte but letters, digits and -._~ as %XX.
std::string Esc(const std::string& utf8) {
  std::string out;
  // Escaping works on the GBK bytes, not the UTF-8 ones, so each Chinese character gives one %XX
  // per GBK byte. Because isalnum gets an unsigned char, bytes of 0x80 and above are not letters
  // in the default C locale, and so they are always escaped.
  for (unsigned char c : plat::text::ToGbk(utf8)) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      // buf holds the three characters of %XX and the terminator. %02X writes two uppercase hex
      // digits, so a space (0x20) becomes %20 and '&' (0x26) becomes %26. This is what keeps a
      // name such as "王小明 & Co" from splitting the form body at its ampersand.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Sets how each reply's dataoA is checked. kOk ignores it. kRows wants a non-empty array. kPaged
// wants an object holding data, page and zpage. kCount wants a one-row array holding COUNT(*).
enum class Shape { kOk, kRows, kPaged, kCount };

// One request the client sends: a label for SCOPED_TRACE, a body template, the reply member the
// answer must appear under, and the shape its dataoA must take.
struct Case {
  const char* what;
  std::string body;  // {name} placeholders filled from the ids below
  std::string type;
  Shape shape;
  std::string members;  // comma-separated members row 0 must have, or the count expected
};

// Adds a map of ids gathered at run time, so each request body can be written once with {name}
// marks.
class ClientRequests : public ServerTest {
 protected:
  // Replaces every occurrence of each {name} mark, taking map entries in sorted key order. A mark
  // with no entry stays in the text unchanged. Values are inserted verbatim, so free text must
  // already be escaped with Esc before it goes into ids_.
  std::string Fill(std::string text) {
    for (const auto& [name, value] : ids_) {
      const std::string mark = "{" + name + "}";
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
    }
    return text;
  }
  // Filled at the start of the first test. Its keys are the names between braces in Case::body,
  // such as key, A, hid, uid and kid.
  std::map<std::string, std::string> ids_;
};

TEST_F(ClientRequests, EveryClientRequestAnswersInTheShapeTheClientReads) {
  // The demo data supplies the rows the fixed counts below depend on: 6 staff in the first group,
  // 180 numbers in the third category, 11 people on the first plan, 120 numbers dispatched and 91
  // free.
  ASSERT_TRUE(server_.service().AddDemoData("13800000000", "demo123456"));
  Json::Value login = Post("type=1002&phone=13800000000&password=demo123456");
  ASSERT_EQ(Code(login, "1002"), "0");
  // Every later request carries the tempkey, which must be 32 lowercase hex characters, and every
  // condition names the agentid.
  Session s{login["1002"]["tempkey"].asString(), login["1002"]["agentid"].asString()};
  EXPECT_EQ(s.key.size(), 32u);
  EXPECT_EQ(s.key.find_first_not_of("0123456789abcdef"), std::string::npos);
  for (const char* m : {"types", "phone", "names", "logintime", "cgint"}) {
    EXPECT_TRUE(login["1002"]["dataoA"][0].isMember(m)) << m;
  }
  // The operator row is returned with an empty password, so the client never receives a stored
  // one.
  EXPECT_EQ(login["1002"]["dataoA"][0]["password"].asString(), "");

  Json::Value groups = Rows(s, "t_agent_userlist_type");
  Json::Value cats = Rows(s, "t_numberType");
  Json::Value plans = Rows(s, "t_callplan");
  ASSERT_GE(groups.size(), 3u);
  ASSERT_GE(cats.size(), 3u);
  ASSERT_GE(plans.size(), 2u);
  // Each id is read from live rows, so the bodies name rows that exist in this run. Which row gets
  // picked depends on the order in which Rows returns them.
  ids_["key"] = s.key;
  ids_["A"] = s.agentid;
  ids_["hid"] = groups[0]["hid"].asString();
  ids_["hid2"] = groups[1]["hid"].asString();
  ids_["hid3"] = groups[2]["hid"].asString();
  // The first staff member of the first group. The same uid is used for moving, announcements,
  // dispatch, reports and finally "delete staff".
  ids_["uid"] = Rows(s, "t_agent_userlist", " and rtypeid=\"" + ids_["hid"] + "\"")[0]["uid"].asString();
  ids_["tid"] = cats[0]["tid"].asString();
  ids_["tid3"] = cats[2]["tid"].asString();
  ids_["kid"] = plans[0]["kid"].asString();
  ids_["kid2"] = plans[1]["kid"].asString();
  ids_["serial2"] = plans[1]["callserialnumber"].asString();
  ids_["D"] = plans[0]["sxtime"].asString();  // "yyyy-MM-dd " as the client sends dates
  // A free number (status "0") in the first category. "delete number" removes it later.
  ids_["bid"] = Rows(s, "t_numberlist", " and tid=\"" + ids_["tid"] + "\" and status=\"0\"")[0]["bid"].asString();
  // The sixth number of the first category, so "number search" asks for a phone that exists. This
  // needs at least six numbers there.
  ids_["phone"] = Rows(s, "t_numberlist", " and tid=\"" + ids_["tid"] + "\"")[5]["phone"].asString();
  // An ordinary operator (types "1"). "change operator" edits it and "delete operator" removes it
  // near the end.
  ids_["lid2"] = Rows(s, "t_agent_operator", " and types=\"1\"")[0]["lid"].asString();
  // A fixed announcement serial shared by publish, recipient and both deletes, which tie the rows
  // together by this value.
  ids_["snaid"] = "178000000055";
  ids_["hid_empty"] = AddGroup(s, "空分组");  // a group can go only once its staff have gone
  // Escaped before Fill, so the bodies carry %XX sequences. These are ASCII, and ToGbk of the
  // filled body leaves them unchanged.
  ids_["name"] = Esc("王小明 & Co");
  ids_["search"] = Esc("张伟");

  // page=-1&num=0 asks for every row unpaged, and the kRows and kCount cases then get a plain
  // array. The kPaged cases instead send page=0&num=50.
  const std::string q = "type=5001&userkey={key}&table=";
  const std::string all = "&sort=&page=-1&num=0";
  // The cases run in order against one database, so later cases use rows that earlier ones made or
  // left. The rows that dispatch and the reports need (uid, kid, tid) are deleted only by the
  // cases at the end. A kCount case with empty members checks only that COUNT(*) is present, not
  // its value.
  const Case cases[] = {
      {"server check", "type=9999&u=xxxxxx", "9999", Shape::kOk, ""},
      {"account information", q + "t_agent&field=*&condition=agentid=\"{A}\" " + all, "5001", Shape::kRows,
       "agentid,names,address,tel,creditnumber,creationtime,status"},
      {"operators", q + "t_agent_operator&field=*&condition=agentid=\"{A}\" " + all, "5001", Shape::kRows,
       "lid,phone,password,names,types,creationtime"},
      {"add operator",
       "type=5004&userkey={key}&table=t_agent_operator&field=agentid,userkey,types,names,phone,password&value=\"{A}\","
       "\"0F1E2D3C4B5A69788796A5B4C3D2E1F0\",\"1\",\"{name}\",\"13600000009\",\"pw1234\"",
       "5004", Shape::kOk, ""},
      {"change operator",
       "type=5002&userkey={key}&table=t_agent_operator&value=names=\"{name}\",phone=\"13600000008\",password=\"\","
       "types=\"1\"&condition=lid=\"{lid2}\" and  agentid=\"{A}\"",
       "5002", Shape::kOk, ""},
      {"groups", q + "t_agent_userlist_type&field=*&condition=agentid=\"{A}\"&sort=creationtime Desc&page=-1&num=0",
       "5001", Shape::kRows, "hid,names"},
      {"staff of a group",
       q + "t_agent_userlist&field=*&condition=agentid=\"{A}\" and rtypeid=\"{hid}\"&sort=creationtime "
           "ASC&page=-1&num=0",
       "5001", Shape::kRows, "uid,names,phone,password,idcard,sex,status,creationtime"},
      {"staff search",
       q + "t_agent_userlist&field=*&condition=agentid=\"{A}\" and rtypeid=\"{hid}\" and (names=\"{search}\" or "
           "phone=\"{search}\")&sort=creationtime ASC&page=-1&num=0",
       "5001", Shape::kRows, "uid,names"},
      {"group head-count", q + "t_agent_userlist&field=COUNT(*)&condition=agentid=\"{A}\"  and rtypeid=\"{hid}\"" + all,
       "5001", Shape::kCount, "6"},
      {"add group",
       "type=5004&userkey={key}&table=t_agent_userlist_type&field=serialnumber,agentid,names&value=\"176543210012\","
       "\"{A}\",\"{name}\"",
       "5004", Shape::kOk, ""},
      {"add staff",
       "type=5004&userkey={key}&table=t_agent_userlist&field=agentid,rtypeid,phone,password,sex,idcard,names,uskey"
       "&value=\"{A}\",\"{hid}\",\"13512345678\",\"abc123\",\"1\",\"110101199001011234\",\"{name}\","
       "\"9B8A7C6D5E4F30211203F4E5D6C7B8A9\"",
       "5004", Shape::kOk, ""},
      {"edit staff",
       "type=5002&userkey={key}&table=t_agent_userlist&value=phone=\"13512345679\",password=\"\",sex=\"0\","
       "idcard=\"110101199001011235\",names=\"{name}\"&condition=uid=\"{uid}\" and  agentid=\"{A}\"",
       "5002", Shape::kOk, ""},
      {"move staff",
       "type=5002&userkey={key}&table=t_agent_userlist&value=rtypeid=\"{hid}\"&condition=(uid=\"{uid}\")  and  "
       "agentid=\"{A}\"",
       "5002", Shape::kOk, ""},
      {"move whole group",
       "type=5002&userkey={key}&table=t_agent_userlist&value=rtypeid=\"{hid3}\"&condition=agentid=\"{A}\" and "
       "rtypeid=\"{hid3}\"",
       "5002", Shape::kOk, ""},
      {"announcement staff",
       q + "t_agent_userlist&field=*&condition=agentid=\"{A}\"&sort=creationtime ASC&page=-1&num=0", "5001",
       Shape::kRows, "uid,names"},
      {"publish announcement",
       "type=5004&userkey={key}&table=t_message&field=agentid,bt,nr,fabuzhe,snaid&value=\"{A}\",\"{name}\",\"{name}\","
       "\"{name}\",\"{snaid}\"",
       "5004", Shape::kOk, ""},
      {"announcement recipient",
       "type=5004&userkey={key}&table=t_message_send_userlist&field=agentid,snaid,uid&value=\"{A}\",\"{snaid}\",\"{uid}"
       "\"",
       "5004", Shape::kOk, ""},
      {"announcements", q + "t_message&field=*&condition=agentid=\"{A}\"&sort=creationtime DESC&page=-1&num=0", "5001",
       Shape::kRows, "snaid,bt,nr,creationtime"},
      {"delete announcement", "type=5003&userkey={key}&table=t_message&condition=snaid=\"{snaid}\" and agentid=\"{A}\"",
       "5003", Shape::kOk, ""},
      {"delete recipients",
       "type=5003&userkey={key}&table=t_message_send_userlist&condition=snaid=\"{snaid}\" and agentid=\"{A}\"", "5003",
       Shape::kOk, ""},
      {"categories", q + "t_numberType&field=*&condition=agentid=\"{A}\"&sort=creationtime Desc&page=-1&num=0", "5001",
       Shape::kRows, "tid,names"},
      {"category count", q + "t_numberlist&field=COUNT(*)&condition=agentid=\"{A}\"  and tid=\"{tid3}\"" + all, "5001",
       Shape::kCount, "180"},
      {"page of numbers",
       q + "t_numberlist&field=*&condition=agentid=\"{A}\" and tid=\"{tid}\"&sort=creationtime ASC&page=0&num=50",
       "5001", Shape::kPaged, "bid,phone,status,names,creationtime"},
      {"number search",
       q + "t_numberlist&field=*&condition=agentid=\"{A}\" and tid=\"{tid}\" and  phone=\"{phone}\"&sort=creationtime "
           "ASC&page=0&num=50",
       "5001", Shape::kPaged, "bid,phone"},
      {"delete number", "type=5003&userkey={key}&table=t_numberlist&condition=bid=\"{bid}\" and agentid=\"{A}\"",
       "5003", Shape::kOk, ""},
      {"add category",
       "type=5004&userkey={key}&table=t_numberType&field=serialnumber,agentid,names&value=\"176543210013\",\"{A}\","
       "\"{name}\"",
       "5004", Shape::kOk, ""},
      {"move numbers",
       "type=5002&userkey={key}&table=t_numberlist&value=tid=\"{tid3}\"&condition=tid=\"{tid3}\" and  agentid=\"{A}\"",
       "5002", Shape::kOk, ""},
      {"clear dispatched",
       "type=5003&userkey={key}&table=t_numberlist&condition=tid=\"{tid3}\" and agentid=\"{A}\" and status=\"1\"",
       "5003", Shape::kOk, ""},
      {"clear free",
       "type=5003&userkey={key}&table=t_numberlist&condition=tid=\"{tid3}\" and agentid=\"{A}\" and status=\"0\"",
       "5003", Shape::kOk, ""},
      {"clear all", "type=5003&userkey={key}&table=t_numberlist&condition=tid=\"{tid3}\" and agentid=\"{A}\"", "5003",
       Shape::kOk, ""},
      {"plans", q + "t_callplan&field=*&condition=agentid=\"{A}\"" + all, "5001", Shape::kRows, "kid,names"},
      {"plan head-count", q + "callplanlist_vi&field=COUNT(*)&condition=agentid=\"{A}\"  and kid=\"{kid}\"" + all,
       "5001", Shape::kCount, "11"},
      {"plan staff", q + "callplanlist_vi&field=*&condition=agentid=\"{A}\" and kid=\"{kid}\"" + all, "5001",
       Shape::kRows, "renming,uid,names"},
      {"dispatched count",
       q +
           "t_call_umberlist&field=COUNT(*)&condition=agentid=\"{A}\"  and (user_uid=\"{uid}\"  and "
           "plan_hid=\"{kid}\")" +
           all,
       "5001", Shape::kCount, "120"},
      {"dispatched numbers",
       q + "t_call_umberlist&field=*&condition=agentid=\"{A}\" and (user_uid=\"{uid}\" and "
           "plan_hid=\"{kid}\")&sort=&page=0&num=50",
       "5001", Shape::kPaged, "rid,names,phone,status,calltime,calldatetime,creationtime"},
      {"new plan",
       "type=5004&userkey={key}&table=t_callplan&field=callserialnumber,agentid,names,ts,sxtime&value=\"176543210014\","
       "\"{A}\",\"{name}\",\"{name}\",\"{D}\"",
       "5004", Shape::kOk, ""},
      {"plan to edit", q + "t_callplan&field=*&condition=agentid=\"{A}\" and kid=\"{kid}\"" + all, "5001", Shape::kRows,
       "callserialnumber,names,ts,sxtime"},
      {"edit plan",
       "type=5002&userkey={key}&table=t_callplan&value=names=\"{name}\",ts=\"{name}\",sxtime=\"{D}\"&condition="
       "callserialnumber=\"{serial2}\" and  agentid=\"{A}\"",
       "5002", Shape::kOk, ""},
      {"assignment check",
       q + "t_callplan_userlist&field=COUNT(*)&condition=agentid=\"{A}\"  and (kid=\"{kid2}\" and hid=\"{hid3}\")" +
           all,
       "5001", Shape::kCount, "0"},
      {"assign group",
       "type=5004&userkey={key}&table=t_callplan_userlist&field=agentid,kid,hid&value=\"{A}\",\"{kid2}\",\"{hid3}\"",
       "5004", Shape::kOk, ""},
      {"plan group count", q + "t_callplan_userlist&field=COUNT(*)&condition=agentid=\"{A}\"  and kid=\"{kid2}\"" + all,
       "5001", Shape::kCount, "2"},
      {"plan groups", q + "t_callplan_userlistvi&field=*&condition=agentid=\"{A}\" and kid=\"{kid2}\"" + all, "5001",
       Shape::kRows, "oid,names,creationtime,hid"},
      {"remove group",
       "type=5003&userkey={key}&table=t_callplan_userlist&condition=(hid=\"{hid3}\" and kid=\"{kid2}\") and "
       "agentid=\"{A}\"",
       "5003", Shape::kOk, ""},
      {"free count",
       q + "t_numberlist&field=COUNT(*)&condition=agentid=\"{A}\"  and tid=\"{tid}\"  and status=\"0\"" + all, "5001",
       Shape::kCount, "91"},
      {"dispatch", "type=7001&userkey={key}&plan_hid={kid}&user_id={uid}&tid={tid}&num=5", "7001", Shape::kOk, ""},
      {"report plans",
       q + "t_callplan&field=*&condition=agentid=\"{A}\" and (sxtime>=\"{D}\" and sxtime<=\"{D}\")" + all, "5001",
       Shape::kRows, "names,kid,sxtime"},
      {"report plan staff", q + "renyuan&field=*&condition=agentid=\"{A}\" and kid=\"{kid}\"" + all, "5001",
       Shape::kRows, "renming,uid"},
      {"report total",
       q + "tj_renwujihua&field=COUNT(*)&condition=agentid=\"{A}\"  and kid=\"{kid}\" and user_uid=\"{uid}\"" + all,
       "5001", Shape::kCount, "125"},
      {"report done",
       q +
           "tj_renwujihua&field=COUNT(*)&condition=agentid=\"{A}\"  and (kid=\"{kid}\" and user_uid=\"{uid}\" and "
           "status=\"1\")" +
           all,
       "5001", Shape::kCount, ""},
      {"report open",
       q +
           "tj_renwujihua&field=COUNT(*)&condition=agentid=\"{A}\"  and (kid=\"{kid}\" and user_uid=\"{uid}\" and "
           "status=\"0\")" +
           all,
       "5001", Shape::kCount, ""},
      {"report staff plans",
       q +
           "renyuanjihuabiao&field=*&condition=agentid=\"{A}\" and (uid=\"{uid}\" and sxtime>=\"{D}\" and "
           "sxtime<=\"{D}\")" +
           all,
       "5001", Shape::kRows, "kid,names,sxtime"},
      {"delete plan", "type=5003&userkey={key}&table=t_callplan&condition=kid=\"{kid2}\" and agentid=\"{A}\"", "5003",
       Shape::kOk, ""},
      {"delete plan links",
       "type=5003&userkey={key}&table=t_callplan_userlist&condition=kid=\"{kid2}\" and agentid=\"{A}\"", "5003",
       Shape::kOk, ""},
      {"delete plan numbers",
       "type=5003&userkey={key}&table=t_call_umberlist&condition=plan_hid=\"{kid2}\" and agentid=\"{A}\"", "5003",
       Shape::kOk, ""},
      {"delete category", "type=5003&userkey={key}&table=t_numberType&condition=tid=\"{tid3}\" and agentid=\"{A}\"",
       "5003", Shape::kOk, ""},
      {"delete operator", "type=5003&userkey={key}&table=t_agent_operator&condition=lid=\"{lid2}\" and agentid=\"{A}\"",
       "5003", Shape::kOk, ""},
      {"delete staff", "type=5003&userkey={key}&table=t_agent_userlist&condition=uid=\"{uid}\" and agentid=\"{A}\"",
       "5003", Shape::kOk, ""},
      {"delete group",
       "type=5003&userkey={key}&table=t_agent_userlist_type&condition=hid=\"{hid_empty}\" and agentid=\"{A}\"", "5003",
       Shape::kOk, ""},
  };
  // SCOPED_TRACE tags every failure inside the loop with the case's label.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The filled body is converted to GBK as a whole and posted as raw bytes, the same way the
    // client sends it.
    Json::Value r = ParseJson(PostBytes(plat::text::ToGbk(Fill(c.body))));
    // ASSERT ends the whole test at the first reply that lacks its member, because later cases
    // depend on the rows earlier ones created or changed.
    ASSERT_TRUE(r.isMember(c.type)) << r.toStyledString();
    EXPECT_EQ(Code(r, c.type), "0") << Msg(r, c.type);
    EXPECT_TRUE(r[c.type]["msg"].isString());
    const Json::Value& data = r[c.type]["dataoA"];
    std::vector<std::string> members;
    // Splits members at commas. For "hid,names", b=0 finds e=3 and gives "hid"; then b=4 finds no
    // comma, so e=9 and it gives "names". An empty string adds nothing, because the loop condition
    // fails at once.
    for (size_t b = 0, e; b < c.members.size(); b = e + 1) {
      e = c.members.find(',', b);
      if (e == std::string::npos) e = c.members.size();
      members.push_back(c.members.substr(b, e - b));
    }
    // Only the dispatch message is compared word for word. It reports the five numbers asked for
    // with num=5.
    if (c.type == "7001") {
      EXPECT_EQ(Msg(r, c.type), "成功派发5个号码");
    }
    switch (c.shape) {
      case Shape::kOk:
        break;
      case Shape::kRows:
        ASSERT_TRUE(data.isArray());
        ASSERT_GT(data.size(), 0u);
        // Each listed member must be a JSON string, numeric columns such as ids included, because
        // that is what the client reads.
        for (const auto& m : members) EXPECT_TRUE(data[0][m].isString()) << m;
        break;
      case Shape::kPaged:
        ASSERT_TRUE(data.isObject());
        ASSERT_TRUE(data["data"].isArray());
        ASSERT_GT(data["data"].size(), 0u);
        // num=50 caps the page. The reply must echo page 0, and zpage, the page count, must be at
        // least 1 whenever data is non-empty.
        EXPECT_LE(data["data"].size(), 50u);
        EXPECT_EQ(data["page"].asInt(), 0);
        EXPECT_GE(data["zpage"].asInt(), 1);
        for (const auto& m : members) EXPECT_TRUE(data["data"][0][m].isString()) << m;
        break;
      case Shape::kCount:
        ASSERT_TRUE(data.isArray());
        // A COUNT(*) query returns one row whose member is named after the field expression
        // itself, with the count as a string such as "180".
        ASSERT_EQ(data.size(), 1u);
        ASSERT_TRUE(data[0].isMember("COUNT(*)"));
        if (!c.members.empty()) {
          EXPECT_EQ(data[0]["COUNT(*)"].asString(), c.members);
        }
        break;
    }
  }
  // Free text arrives decoded; passwords never leave the server.
  Json::Value ops = Rows(s, "t_agent_operator", " and phone=\"13600000009\"");
  // The operator added with phone 13600000009 is found exactly once. Its name reads back decoded
  // from the %XX escapes and GBK.
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0]["names"].asString(), "王小明 & Co");
  EXPECT_EQ(ops[0]["password"].asString(), "");
}

TEST_F(ClientRequests, PagesClampToTheLastPageAndCountPages) {
  Session s = NewMerchant("13811110000");
  std::string tid = AddCategory(s, "分类");
  // Imports 120 numbers. The expected first phones assume they run upward from 13700001000 in
  // creation order.
  ImportNumbers(s, tid, 120);
  const std::string cond = "agentid=\"" + s.agentid + "\" and tid=\"" + tid + "\"";
  // zpage is the row count divided by num, rounded up. 120 rows at 50 per page gives 3 pages of
  // 50, 50 and 20. Page 7 is clamped to the last page, 2. num=1000 puts all 120 rows on one page.
  struct PageCase {
    int page, num;
    int want_page, want_zpage;
    size_t rows;
    std::string first_phone;
  } cases[] = {
      {0, 50, 0, 3, 50, "13700001000"},    {1, 50, 1, 3, 50, "13700001050"},
      {2, 50, 2, 3, 20, "13700001100"},    {7, 50, 2, 3, 20, "13700001100"},  // past the end: the last page
      {0, 1000, 0, 1, 120, "13700001000"},
  };
  for (const auto& c : cases) {
    Json::Value r = Query(s, "t_numberlist", "*", cond, "creationtime ASC", c.page, c.num);
    const Json::Value& d = r["5001"]["dataoA"];
    EXPECT_EQ(d["page"].asInt(), c.want_page) << c.page;
    EXPECT_EQ(d["zpage"].asInt(), c.want_zpage) << c.page;
    ASSERT_EQ(d["data"].size(), c.rows) << c.page;
    EXPECT_EQ(d["data"][0]["phone"].asString(), c.first_phone) << c.page;
  }
  // A body without content still gets a reply in the protocol's shape.
  auto empty_post = client_->Post("/", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(empty_post);
  EXPECT_EQ(Msg(ParseJson(empty_post->body), "0"), "缺少请求类型");
  // num=1001 is refused while num=1000 above is accepted, which makes 1000 the largest page size.
  Json::Value too_big = Query(s, "t_numberlist", "*", cond, "", 0, 1001);
  EXPECT_EQ(Code(too_big, "5001"), "1");
  // A query that matches nothing gives zpage 0 and an empty data array, not a refusal.
  Json::Value empty = Query(s, "t_numberlist", "*", cond + " and phone=\"none\"", "", 0, 50);
  EXPECT_EQ(empty["5001"]["dataoA"]["zpage"].asInt(), 0);
  EXPECT_EQ(empty["5001"]["dataoA"]["data"].size(), 0u);
}

TEST_F(ClientRequests, NewestFirstHoldsForRowsMadeInTheSameSecond) {
  Session s = NewMerchant("13811110000");
  std::vector<std::string> made;
  for (const char* name : {"一", "二", "三", "四"}) made.push_back(AddCategory(s, name));
  // Both orders must follow creation order exactly, even when creationtime ties. Desc must return
  // made[3] down to made[0], and ASC made[0] up to made[3].
  Json::Value desc = Query(s, "t_numberType", "*", "agentid=\"" + s.agentid + "\"", "creationtime Desc");
  Json::Value asc = Query(s, "t_numberType", "*", "agentid=\"" + s.agentid + "\"", "creationtime ASC");
  ASSERT_EQ(desc["5001"]["dataoA"].size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(desc["5001"]["dataoA"][static_cast<int>(i)]["tid"].asString(), made[3 - i]);
    EXPECT_EQ(asc["5001"]["dataoA"][static_cast<int>(i)]["tid"].asString(), made[i]);
  }
}

TEST_F(ClientRequests, SignUpChecksLengthsAndPhoneAndLoginChecksPassword) {
  // The merchant fields shared by the cases. Their free text is escaped over GBK just as the
  // client does it.
  const std::string good =
      "&names=" + Esc("好商户") + "&address=" + Esc("好地址") + "&tel=13900001111&creditnumber=110101199001011234";
  struct SignUpCase {
    std::string body;
    std::string code;
  } cases[] = {
      {" type=1001&phone=13900000001&password=abc123" + good, "0"},
      {" type=1001&phone=13900000001&password=abc123" + good, "1"},  // phone already used
      {" type=1001&phone=1390000000&password=abc123" + good, "1"},   // 10 digits
      {" type=1001&phone=13900000002&password=abc12" + good, "1"},   // 5 characters
      {" type=1001&phone=13900000003&password=abc123&names=" + Esc("好") +
           "&address=addr&tel=13900001111&creditnumber=110101199001011234",
       "1"},
      {" type=1001&phone=13900000004&password=abc123&names=ab&address=addr&tel=13900001111&creditnumber="
       "11010119900101123",
       "1"},
      {" type=1001&phone=13900000005&password=abc123", "1"},  // keys missing
  };
  // Only the first body is accepted, which shows a leading space before type= is tolerated. The
  // same phone is refused the second time, as are a 10-digit phone, a 5-character password, the
  // two bodies with shortened names, address or credit number, and a body without the merchant
  // fields.
  for (const auto& c : cases) EXPECT_EQ(Code(Post(c.body), "1001"), c.code) << c.body;

  Json::Value ok = Post("type=1002&phone=13900000001&password=abc123");
  ASSERT_EQ(Code(ok, "1002"), "0");
  // The new merchant's own login comes back with types "0" and cgint "1", plus a non-empty
  // logintime.
  EXPECT_EQ(ok["1002"]["dataoA"][0]["types"].asString(), "0");
  EXPECT_EQ(ok["1002"]["dataoA"][0]["cgint"].asString(), "1");
  EXPECT_FALSE(ok["1002"]["dataoA"][0]["logintime"].asString().empty());
  // The Session is built from the login reply's tempkey and agentid, so the account row is read
  // through the new login itself.
  Json::Value agent = Rows({ok["1002"]["tempkey"].asString(), ok["1002"]["agentid"].asString()}, "t_agent");
  ASSERT_EQ(agent.size(), 1u);
  EXPECT_EQ(agent[0]["names"].asString(), "好商户");
  EXPECT_EQ(agent[0]["status"].asString(), "0");
  // A wrong password, an unknown phone, a missing password and empty fields are all refused under
  // 1002, and none of them hands out a tempkey.
  for (const char* bad : {"type=1002&phone=13900000001&password=abc124", "type=1002&phone=13900000009&password=abc123",
                          "type=1002&phone=13900000001", "type=1002&phone=&password="}) {
    Json::Value r = Post(bad);
    EXPECT_EQ(Code(r, "1002"), "1") << bad;
    EXPECT_FALSE(r["1002"].isMember("tempkey")) << bad;
  }
}

}  // namespace
}  // namespace brenvo::server::testing
