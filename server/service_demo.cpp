// Demo data: one merchant with something in every window.
#include <cstdio>
#include <ctime>

#include "server/crypto.h"
#include "server/service.h"
#include "server/service_common.h"

namespace brenvo::server {

bool Service::AddDemoData(const std::string& phone, const std::string& password) {
  const std::string hash = HashPassword(password);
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
      insert("INSERT INTO t_agent_operator (agentid, userkey, types, names, phone, password, cgint, logintime, "
             "creationtime) VALUES (?, ?, '1', '普通管理员', ?, ?, '0', '', ?)",
             {agentid, Md5HexUpper(second), second, hash, now});
    }
  }
  const char* group_names[] = {"销售一组", "销售二组", "回访组"};
  const char* staff_names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强"};
  std::vector<std::string> groups;
  std::vector<std::vector<std::string>> staff_of(3);
  int staff_index = 0;
  for (int g = 0; g < 3; ++g) {
    groups.push_back(insert("INSERT INTO t_agent_userlist_type (serialnumber, agentid, names, creationtime) "
                            "VALUES (?, ?, ?, ?)",
                            {std::to_string(1700000000 + g), agentid, group_names[g], now}));
    int count = g == 2 ? 2 : 3;
    for (int k = 0; k < count; ++k, ++staff_index) {
      std::string serial = std::to_string(100000 + std::stoll(agentid) % 100000).substr(1);
      std::string staff_phone = "139" + serial + std::to_string(100 + staff_index);
      staff_of[g].push_back(insert(
          "INSERT INTO t_agent_userlist (agentid, rtypeid, phone, password, sex, idcard, names, uskey, status, "
          "creationtime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '0', ?)",
          {agentid, groups[g], staff_phone, staff_hash, std::to_string(staff_index % 2),
           "11010119900101" + std::to_string(1000 + staff_index), staff_names[staff_index % 8],
           Md5HexUpper(staff_phone + "123456"), now}));
    }
  }
  const char* category_names[] = {"新客户", "老客户", "待回访"};
  const int category_sizes[] = {150, 80, 0};
  std::vector<std::string> categories;
  for (int c = 0; c < 3; ++c) {
    categories.push_back(insert("INSERT INTO t_numberType (serialnumber, agentid, names, creationtime) "
                                "VALUES (?, ?, ?, ?)",
                                {std::to_string(1710000000 + c), agentid, category_names[c], now}));
    Statement s(db_.handle(),
                "INSERT INTO t_numberlist (agentid, tid, phone, names, status, creationtime) "
                "VALUES (?, ?, ?, ?, '0', ?)");
    for (int n = 0; n < category_sizes[c]; ++n) {
      char number[16];
      std::snprintf(number, sizeof number, "137%02d%06d", c, n);
      s.Bind(1, agentid).Bind(2, categories[c]).Bind(3, number).Bind(4, "客户" + std::to_string(n + 1));
      s.Bind(5, now);
      s.Run();
      s.Reset();
    }
  }
  std::vector<std::string> plans;
  const char* plan_names[] = {"春季回访计划", "新品推广计划"};
  for (int p = 0; p < 2; ++p) {
    plans.push_back(insert("INSERT INTO t_callplan (callserialnumber, agentid, names, ts, sxtime, creationtime) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           {std::to_string(1720000000 + p), agentid, plan_names[p], "请礼貌用语,做好记录", today,
                            now}));
    insert("INSERT INTO t_callplan_userlist (agentid, kid, hid, creationtime) VALUES (?, ?, ?, ?)",
           {agentid, plans[p], groups[p], now});
  }
  for (int p = 0; p < 2; ++p) {
    for (const auto& uid : staff_of[p]) {
      DispatchLocked(db_, agentid, plans[p], uid, categories[p], 9, now);
    }
  }
  // Every call status shows: a third of the rows called, a third failed.
  for (int mod = 1; mod <= 2; ++mod) {
    Statement s(db_.handle(),
                "UPDATE t_call_umberlist SET status = ?, calltime = ?, calldatetime = ? "
                "WHERE agentid = ? AND rid % 3 = ?");
    s.Bind(1, std::to_string(mod)).Bind(2, mod == 1 ? "35" : "0").Bind(3, now).Bind(4, agentid);
    s.Bind(5, static_cast<int64_t>(mod));
    s.Run();
  }
  std::string snaid = std::to_string(std::time(nullptr)) + "10";
  insert("INSERT INTO t_message (snaid, agentid, bt, nr, fabuzhe, creationtime) VALUES (?, ?, ?, ?, ?, ?)",
         {snaid, agentid, "欢迎使用", "这是一条演示公告。", "演示商户", now});
  for (const auto& uid : staff_of[0]) {
    insert("INSERT INTO t_message_send_userlist (agentid, snaid, uid) VALUES (?, ?, ?)", {agentid, snaid, uid});
  }
  tx.Commit();
  return true;
}

}  // namespace brenvo::server
