// Sessions, sign-up and login.
#include <algorithm>

#include "platform/text/codepage.h"
#include "server/crypto.h"
#include "server/service.h"
#include "server/service_common.h"

namespace brenvo::server {
namespace {

// A session whose last use is more than 12 hours ago is dropped when it is next looked up, and
// Login also sweeps every such session before it stores a new one.
constexpr auto kSessionIdle = std::chrono::hours(12);

// Every value is sent as text under its column name, but the password column is always replaced by
// an empty string, so the stored hash never appears in a reply.
Json::Value OperatorRow(Statement& s) {
  Json::Value row(Json::objectValue);
  for (int i = 0; i < s.Columns(); ++i) row[s.Name(i)] = s.Name(i) == "password" ? std::string() : s.Text(i);
  return row;
}

}  // namespace

// Empty or unknown keys give nullopt, and an expired entry is erased on the way. Only a call with
// use set refreshes last_use, so FindSession keeps a session alive while SessionOpen merely checks
// it.
std::optional<int64_t> Service::LiveSession(const std::string& key, bool use) {
  if (key.empty()) return std::nullopt;
  std::lock_guard<std::mutex> lock(session_mutex_);
  auto it = sessions_.find(key);
  if (it == sessions_.end()) return std::nullopt;
  auto now = std::chrono::steady_clock::now();
  // The test is strictly greater: with a last use at 08:00, the session is still live at 20:00:00
  // and gone at 20:00:01.
  if (now - it->second.last_use > kSessionIdle) {
    sessions_.erase(it);
    return std::nullopt;
  }
  if (use) it->second.last_use = now;
  return it->second.lid;
}

bool Service::FindSession(const std::string& key, Actor& actor) {
  // LiveSession releases session_mutex_ before returning, so the session lock and the database
  // hold are never held together here.
  const std::optional<int64_t> lid = LiveSession(key, true);
  if (!lid) return false;
  DatabaseHold lock(*this);
  // A session ends with its operator, and with its merchant's account when disabled.
  Statement s(db_.handle(),
              "SELECT o.agentid, o.types, o.cgint, o.phone FROM t_agent_operator o JOIN t_agent a "
              "ON a.agentid = o.agentid AND a.status = '0' WHERE o.lid = ?");
  s.Bind(1, *lid);
  // No row when the operator is gone or the merchant's status is not '0'. The in-memory entry is
  // not removed; it simply fails each lookup until it idles out. On false, actor is left
  // unchanged.
  if (!s.Step()) return false;
  actor.lid = *lid;
  actor.agentid = s.Text(0);
  actor.types = s.Text(1);
  actor.cgint = s.Text(2);
  actor.phone = s.Text(3);
  return true;
}

bool Service::SessionOpen(const std::string& key) { return LiveSession(key, false).has_value(); }

Actor Service::RequireSession(const Form& form, const char* key) {
  Actor a;
  const std::string* k = form.Find(key);
  // A missing key field and a dead session both give the same kNoSession error.
  if (!k || !FindSession(*k, a)) throw RequestError(kNoSession);
  return a;
}

// Runs inside the caller's hold and transaction. The new agentid is the largest numeric agentid
// plus one, never below 10001: a max of 10042 gives 10043, and an empty table (MAX is NULL) gives
// 10001.
std::string Service::CreateMerchant(const std::string& phone, const std::string& password_hash,
                                    const std::string& names, const std::string& address, const std::string& tel,
                                    const std::string& credit) {
  int64_t next = 10001;
  {
    Statement s(db_.handle(), "SELECT MAX(CAST(agentid AS INTEGER)) FROM t_agent");
    if (s.Step() && !s.IsNull(0)) next = std::max<int64_t>(next, s.Int(0) + 1);
  }
  std::string agentid = std::to_string(next);
  std::string now = NowText();
  Statement a(db_.handle(),
              "INSERT INTO t_agent (agentid, names, address, tel, creditnumber, creationtime, status) "
              "VALUES (?, ?, ?, ?, ?, ?, '0')");
  a.Bind(1, agentid).Bind(2, names).Bind(3, address).Bind(4, tel).Bind(5, credit).Bind(6, now);
  a.Run();
  // The first operator gets types '0' and cgint '1'; Delete refuses to remove any cgint '1' row,
  // and Update refuses to give one any types but '0'.
  Statement o(db_.handle(),
              "INSERT INTO t_agent_operator (agentid, userkey, types, names, phone, password, cgint, logintime, "
              "creationtime) VALUES (?, ?, '0', ?, ?, ?, '1', '', ?)");
  // userkey is the uppercase hex MD5 of the phone after conversion to GBK.
  o.Bind(1, agentid).Bind(2, Md5HexUpper(plat::text::ToGbk(phone))).Bind(3, names).Bind(4, phone);
  o.Bind(5, password_hash).Bind(6, now);
  o.Run();
  return agentid;
}

std::string Service::SignUp(const Form& form) {
  const std::string& phone = Need(form, "phone");
  const std::string& password = Need(form, "password");
  const std::string& names = Need(form, "names");
  const std::string& address = Need(form, "address");
  const std::string& tel = Need(form, "tel");
  const std::string& credit = Need(form, "creditnumber");
  // Both bounds are inclusive, so tel and phone must have exactly 11 by CharCount.
  auto within = [](const std::string& s, size_t lo, size_t hi) {
    size_t n = CharCount(s);
    return n >= lo && n <= hi;
  };
  if (!within(names, 2, 100)) throw RequestError("请输入商户名称");
  if (!within(address, 2, 200)) throw RequestError("请输入商户经营地址");
  if (!within(tel, 11, 11)) throw RequestError("请输入11位手机号");
  if (!within(credit, 18, 64)) throw RequestError("请输入身份证号码或则企业信用编码");
  if (!within(phone, 11, 11)) throw RequestError("请输入登录用的11位手机号");
  if (!within(password, 6, 20)) throw RequestError("请输入6-20位数字登陆密码");
  // The hash is computed before the database hold is taken, so this work does not keep other
  // requests waiting.
  std::string hash = HashPassword(password);
  DatabaseHold lock(*this);
  // Commit is reached only after the phone check passes and both inserts have run.
  Transaction tx(db_);
  {
    Statement s(db_.handle(), "SELECT 1 FROM t_agent_operator WHERE phone = ?");
    s.Bind(1, phone);
    if (s.Step()) throw RequestError("该手机号已被注册");
  }
  std::string agentid = CreateMerchant(phone, hash, names, address, tel, credit);
  tx.Commit();
  return Ok("1001", "注册成功,请使用手机号" + phone + "登录");
}

std::string Service::Login(const Form& form) {
  const std::string& phone = Need(form, "phone");
  const std::string& password = Need(form, "password");
  // A lid of 0 stands for "no such phone" in the test below.
  int64_t lid = 0;
  std::string agentid, stored;
  {
    DatabaseHold lock(*this);
    Statement s(db_.handle(), "SELECT lid, agentid, password FROM t_agent_operator WHERE phone = ?");
    s.Bind(1, phone);
    if (s.Step()) {
      lid = s.Int(0);
      agentid = s.Text(1);
      stored = s.Text(2);
    }
  }
  if (lid == 0) {
    // The same work as for a known phone, so that timing does not tell which phones exist.
    static const std::string dummy = HashPassword("brenvo");
    VerifyPassword(password, dummy);
    throw RequestError("账号或密码错误");
  }
  // An unknown phone and a wrong password give the same message.
  if (!VerifyPassword(password, stored)) throw RequestError("账号或密码错误");
  std::string key = RandomHex(16);
  std::string now = NowText();
  Json::Value inner = Body("0", "登录成功");
  {
    DatabaseHold lock(*this);
    {
      // Finished before the write: a write asked for while a read is still
      // stepping is refused as busy at once, without waiting for the lock.
      Statement st(db_.handle(), "SELECT status FROM t_agent WHERE agentid = ?");
      st.Bind(1, agentid);
      // This is checked only after the password matched, so the refusal reaches only a caller who
      // knows the password.
      if (!st.Step() || st.Text(0) != "0") throw RequestError("该商户账户已被禁用");
    }
    Statement u(db_.handle(), "UPDATE t_agent_operator SET logintime = ? WHERE lid = ?");
    u.Bind(1, now).Bind(2, lid);
    u.Run();
    Statement r(db_.handle(),
                "SELECT lid, agentid, userkey, types, names, phone, password, cgint, logintime, creationtime "
                "FROM t_agent_operator WHERE lid = ?");
    r.Bind(1, lid);
    Json::Value rows(Json::arrayValue);
    if (r.Step()) rows.append(OperatorRow(r));
    inner["dataoA"] = rows;
  }
  {
    // Each login sweeps the expired keys so that abandoned ones do not pile up. Logging in again
    // adds a new key and leaves the operator's earlier keys valid.
    std::lock_guard<std::mutex> lock(session_mutex_);
    auto now = std::chrono::steady_clock::now();
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      it = now - it->second.last_use > kSessionIdle ? sessions_.erase(it) : std::next(it);
    }
    sessions_[key] = Session{lid, now};
  }
  inner["tempkey"] = key;
  inner["agentid"] = agentid;
  return Wrap("1002", inner);
}

}  // namespace brenvo::server
