// Demo data: one merchant with something in every window.
#include <cstdio>
#include <ctime>
#include <iterator>

#include "server/crypto.h"
#include "server/service.h"
#include "server/service_common.h"

namespace brenvo::server {

// Returns false and writes nothing when an operator already has `phone`; otherwise it builds the
// whole demo merchant under the database lock and commits it together at the end. Both hashes are
// made before the lock is taken, so the lock covers only database work.
bool Service::AddDemoData(const std::string& phone, const std::string& password) {
  const std::string hash = HashPassword(password);
  // Every demo staff member shares this hash of "123456", which also goes into each staff member's
  // uskey.
  const std::string staff_hash = HashPassword("123456");
  std::lock_guard<std::mutex> lock(db_mutex_);
  {
    Statement s(db_.handle(), "SELECT 1 FROM t_agent_operator WHERE phone = ?");
    s.Bind(1, phone);
    if (s.Step()) return false;
  }
  Transaction tx(db_);
  const std::string now = NowText();
  const std::string today = TodayText() + " ";  // dates travel with one trailing blank
  const std::string agentid =
      CreateMerchant(phone, hash, "演示商户", "北京市朝阳区演示路1号", "13800000000", "91110000MA0000000X");
  // Runs one statement and returns the new row's id as text. Later inserts use these ids as
  // references: group ids for staff, category ids for numbers, plan ids for plan groups.
  auto insert = [&](const std::string& sql, const std::vector<std::string>& values) {
    Statement s(db_.handle(), sql);
    s.BindAll(values);
    s.Run();
    return std::to_string(db_.LastInsertId());
  };
  // A second, ordinary administrator when its phone is free.
  std::string second = phone == "13800000001" ? "13800000002" : "13800000001";
  {
    Statement s(db_.handle(), "SELECT 1 FROM t_agent_operator WHERE phone = ?");
    s.Bind(1, second);
    if (!s.Step()) {
      insert(
          "INSERT INTO t_agent_operator (agentid, userkey, types, names, phone, password, cgint, logintime, "
          "creationtime) VALUES (?, ?, '1', '普通管理员', ?, ?, '0', '', ?)",
          {agentid, Md5HexUpper(second), second, hash, now});
    }
  }
  // Staff groups with several staff each.
  const char* group_names[] = {"销售一组", "销售二组", "回访组", "客服组"};
  const int group_sizes[] = {6, 5, 4, 3};
  const char* surnames[] = {"张", "王", "李", "刘", "陈", "杨", "赵", "黄",
                            "周", "吴", "徐", "孙", "马", "朱", "胡", "郭"};
  const char* given[] = {"伟", "芳", "娜", "洋", "静", "磊", "敏", "强", "丽",
                         "军", "杰", "艳", "涛", "超", "霞", "鹏", "婷", "斌"};
  // Takes the last four digits of the merchant id, zero-padded. For example, agentid 37 gives
  // 10037, so "0037". With staff_index running 0 to 17 over the 18 staff, staff phones run
  // "13900371000" to "13900371017".
  const std::string phone_part = std::to_string(10000 + std::stoll(agentid) % 10000).substr(1);
  std::vector<std::string> groups;
  std::vector<std::vector<std::string>> staff_of(std::size(group_names));
  int staff_index = 0;
  for (size_t g = 0; g < std::size(group_names); ++g) {
    groups.push_back(
        insert("INSERT INTO t_agent_userlist_type (serialnumber, agentid, names, creationtime) "
               "VALUES (?, ?, ?, ?)",
               {std::to_string(1700000000 + g), agentid, group_names[g], now}));
    for (int k = 0; k < group_sizes[g]; ++k, ++staff_index) {
      std::string staff_phone = "139" + phone_part + std::to_string(1000 + staff_index);
      // The surname cycles with the index and the given name steps by 7 modulo 18. Staff 1 is "王"
      // plus given[7], "强".
      std::string name =
          std::string(surnames[staff_index % std::size(surnames)]) + given[(staff_index * 7) % std::size(given)];
      staff_of[g].push_back(insert(
          "INSERT INTO t_agent_userlist (agentid, rtypeid, phone, password, sex, idcard, names, uskey, status, "
          "creationtime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '0', ?)",
          {agentid, groups[g], staff_phone, staff_hash, std::to_string(staff_index % 2),
           "11010119900101" + std::to_string(1000 + staff_index), name, Md5HexUpper(staff_phone + "123456"), now}));
    }
  }
  // Number categories of a few hundred numbers, several pages of the number page each.
  const char* category_names[] = {"新客户", "老客户", "待回访", "活动报名"};
  const int category_sizes[] = {320, 260, 180, 120};
  std::vector<std::string> categories;
  for (size_t c = 0; c < std::size(category_names); ++c) {
    categories.push_back(
        insert("INSERT INTO t_numberType (serialnumber, agentid, names, creationtime) "
               "VALUES (?, ?, ?, ?)",
               {std::to_string(1710000000 + c), agentid, category_names[c], now}));
    // Serials are reserved for the whole category at once. Number n takes serial + n.
    int64_t serial = ReserveNumberSerials(db_, agentid, category_sizes[c]);
    Statement s(db_.handle(),
                "INSERT INTO t_numberlist (agentid, tid, serialnumber, phone, names, status, creationtime) "
                "VALUES (?, ?, ?, ?, ?, '0', ?)");
    for (int n = 0; n < category_sizes[c]; ++n) {
      char number[16];
      // Builds "13", then 5 + c, then eight digits of n * 37 + 1000. For c = 0 and n = 0 that is
      // "13500001000". The largest value, 319 * 37 + 1000 = 12803, still fits eight digits, and
      // the 16-byte buffer holds the 11 characters.
      std::snprintf(number, sizeof number, "13%d%08d", static_cast<int>(5 + c), n * 37 + 1000);
      std::string name = std::string(surnames[(n + c) % std::size(surnames)]) + (n % 2 ? "女士" : "先生");
      s.Bind(1, agentid).Bind(2, categories[c]).Bind(3, std::to_string(serial + n)).Bind(4, number);
      s.Bind(5, name).Bind(6, now);
      s.Run();
      // Reset lets the one prepared statement serve every row of the category.
      s.Reset();
    }
  }
  // Plans with their staff groups, and numbers dispatched to every member: the
  // first member of the first plan has enough for three pages of the numbers list.
  struct PlanDemo {
    const char* name;
    const char* hint;
    std::vector<size_t> groups;
    size_t category;
    int each;
  };
  const PlanDemo plan_demo[] = {
      {"春季回访计划", "请礼貌用语,做好记录", {0, 2}, 0, 12},
      {"新品推广计划", "重点介绍新品优惠,客户有意向请备注", {1}, 1, 15},
      {"老客户关怀计划", "问候为主,不做推销", {3}, 2, 10},
  };
  for (size_t p = 0; p < std::size(plan_demo); ++p) {
    const PlanDemo& d = plan_demo[p];
    std::string kid = insert(
        "INSERT INTO t_callplan (callserialnumber, agentid, names, ts, sxtime, creationtime) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {std::to_string(1720000000 + p), agentid, d.name, d.hint, today, now});
    bool first = true;
    for (size_t g : d.groups) {
      insert("INSERT INTO t_callplan_userlist (agentid, kid, hid, creationtime) VALUES (?, ?, ?, ?)",
             {agentid, kid, groups[g], now});
      for (const auto& uid : staff_of[g]) {
        // Only the very first member of plan 0 gets 120, because `first` turns false after one
        // dispatch. Every dispatch must fit its category's free numbers, or DispatchLocked throws.
        // Plan 0 takes 120 + 9 × 12 = 228 of 320. Plan 1 takes 5 × 15 = 75 of 260. Plan 2 takes 3
        // × 10 = 30 of 180.
        DispatchLocked(db_, agentid, kid, uid, categories[d.category], first && p == 0 ? 120 : d.each, now);
        first = false;
      }
    }
  }
  // Every call status shows: a third of the rows called, a third failed.
  for (int mod = 1; mod <= 2; ++mod) {
    // Rows with rid % 3 equal to mod get status mod, and rows with remainder 0 keep status '0'.
    // Called rows (mod 1) get a duration of 10 to 179. For example, rid 4 gives 148 % 170 + 10 =
    // 158. Failed rows get '0'.
    Statement s(db_.handle(),
                "UPDATE t_call_umberlist SET status = ?, calltime = CASE WHEN ? = 1 THEN CAST(rid * 37 % 170 + 10 "
                "AS TEXT) ELSE '0' END, calldatetime = ? WHERE agentid = ? AND rid % 3 = ?");
    s.Bind(1, std::to_string(mod)).Bind(2, static_cast<int64_t>(mod)).Bind(3, now).Bind(4, agentid);
    s.Bind(5, static_cast<int64_t>(mod));
    s.Run();
  }
  // Announcements, each sent to the staff of one or more groups.
  struct MessageDemo {
    const char* title;
    const char* text;
    std::vector<size_t> groups;
  };
  const MessageDemo messages[] = {
      {"欢迎使用", "这是一条演示公告。", {0}},
      {"春季回访计划开始", "春季回访计划今日开始,请各位按分配的号码依次回访。", {0, 2}},
      {"新品推广话术", "新品推广话术已更新,请在通话前阅读。", {1}},
      {"月底考勤提醒", "请各位在月底前核对考勤记录。", {0, 1, 2, 3}},
  };
  // Message ids are the current second times 100, plus 10 plus the message index, so the four
  // messages get consecutive ids.
  const int64_t base = static_cast<int64_t>(std::time(nullptr)) * 100;
  for (size_t m = 0; m < std::size(messages); ++m) {
    std::string snaid = std::to_string(base + 10 + static_cast<int64_t>(m));
    insert("INSERT INTO t_message (snaid, agentid, bt, nr, fabuzhe, creationtime) VALUES (?, ?, ?, ?, ?, ?)",
           {snaid, agentid, messages[m].title, messages[m].text, "演示商户", now});
    for (size_t g : messages[m].groups) {
      for (const auto& uid : staff_of[g]) {
        insert("INSERT INTO t_message_send_userlist (agentid, snaid, uid) VALUES (?, ?, ?)", {agentid, snaid, uid});
      }
    }
  }
  // Nothing above is committed until this point, so the merchant and all its demo rows are stored
  // together.
  tx.Commit();
  return true;
}

}  // namespace brenvo::server
