// Dispatching numbers to the staff of a plan.
#include <algorithm>
#include <string_view>

#include "platform/text/ascii.h"
#include "server/service.h"
#include "server/service_common.h"

namespace brenvo::server {
namespace {

constexpr int64_t kMaxDispatch = 100000;

// A quantity: blanks around it and one leading '+' allowed, otherwise digits only;
// what the client counts in its demand for the same text is never less.
bool ReadQuantity(std::string_view text, int64_t& num) {
  while (!text.empty() && plat::text::AsciiBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && plat::text::AsciiBlank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 12) return false;
  num = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    num = num * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string DispatchLocked(Database& db, const std::string& agentid, const std::string& plan, const std::string& staff,
                           const std::string& category, int64_t num, const std::string& now) {
  auto kid = FindOwned(db, "t_callplan", "kid", agentid, plan);
  if (!kid) throw RequestError("任务计划不存在");
  auto uid = FindOwned(db, "t_agent_userlist", "uid", agentid, staff);
  if (!uid) throw RequestError("人员不存在");
  auto tid = FindOwned(db, "t_numberType", "tid", agentid, category);
  if (!tid) throw RequestError("号码分类不存在");
  {
    Statement m(db.handle(), "SELECT COUNT(*) FROM callplanlist_vi WHERE agentid = ? AND kid = ? AND uid = ?");
    m.Bind(1, agentid).Bind(2, *kid).Bind(3, *uid);
    m.Step();
    if (m.Int(0) == 0) throw RequestError("该人员不在此任务计划中");
  }
  // The numbers are picked, recorded and marked by two statements over the whole
  // set; a shortage throws after the first, and the caller's transaction then
  // takes back what it wrote. The dispatch rows copy the numbers' own columns.
  int64_t last_rid = 0;
  {
    Statement m(db.handle(), "SELECT COALESCE(MAX(rid), 0) FROM t_call_umberlist");
    m.Step();
    last_rid = m.Int(0);
  }
  Statement add(db.handle(),
                "INSERT INTO t_call_umberlist (agentid, user_uid, plan_hid, bid, tid, names, phone, status, "
                "calltime, calldatetime, creationtime) SELECT agentid, ?, ?, bid, ?, names, phone, '0', '', '', ? "
                "FROM t_numberlist WHERE agentid = ? AND tid = ? AND status = '0' ORDER BY bid LIMIT ?");
  add.Bind(1, *uid).Bind(2, *kid).Bind(3, *tid).Bind(4, now).Bind(5, agentid).Bind(6, *tid).Bind(7, num);
  add.Run();
  const int64_t picked = db.Changes();
  if (picked < num) throw RequestError("该分类下空闲号码不足,当前剩余" + std::to_string(picked) + "个");
  // Rows with a larger rid than any before are the ones just added (AUTOINCREMENT).
  // The unary "+" keeps SQLite on the bid lookups instead of a scan of the
  // merchant's numbers; the two terms only guard.
  Statement mark(db.handle(),
                 "UPDATE t_numberlist SET status = '1' WHERE bid IN (SELECT CAST(bid AS INTEGER) FROM "
                 "t_call_umberlist WHERE rid > ?) AND +agentid = ? AND +status = '0'");
  mark.Bind(1, last_rid).Bind(2, agentid);
  mark.Run();
  if (db.Changes() != picked) throw RequestError("号码状态已改变,请重试");
  return "成功派发" + std::to_string(picked) + "个号码";
}

std::string Service::DispatchNumbers(const Form& form) {
  Actor a = RequireSession(form);
  const std::string& plan = Need(form, "plan_hid");
  const std::string& staff = Need(form, "user_id");
  const std::string& tid = Need(form, "tid");
  int64_t num = 0;
  if (!ReadQuantity(Need(form, "num"), num) || num <= 0 || num > kMaxDispatch) {
    throw RequestError("派发数量必须是1到100000之间的整数");
  }
  DatabaseHold lock(*this);
  Transaction tx(db_);
  std::string msg = DispatchLocked(db_, a.agentid, plan, staff, tid, num, NowText());
  tx.Commit();
  return Ok("7001", msg);
}

}  // namespace brenvo::server
