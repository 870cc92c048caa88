#include "server/service.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>

#include "platform/text/codepage.h"
#include "server/crypto.h"
#include "server/grammar.h"
#include "server/schema.h"

namespace brenvo::server {

struct Actor {
  int64_t lid = 0;
  std::string agentid, types, cgint, phone;
  bool super() const { return types == "0"; }
};

struct Upload {
  std::string part0, part1, agentid;
  std::string bytes;  // until an import start takes them; guarded like `started`
  std::chrono::steady_clock::time_point created;
  bool started = false;  // guarded by the service's upload mutex
  std::atomic<int64_t> total{0}, done{0};
  std::mutex m;  // guards the fields below
  bool finished = false, failed = false;
  std::string msg;
};

namespace {

constexpr int64_t kMaxPageSize = 1000;
constexpr size_t kMaxImportItems = 100000;
constexpr int64_t kMaxDispatch = 100000;
constexpr size_t kImportBatch = 500;
constexpr size_t kMaxUploads = 256;
constexpr auto kSessionIdle = std::chrono::hours(12);
constexpr auto kUploadLife = std::chrono::hours(2);
const char* const kNoRight = "普通管理员无权进行此操作";
const char* const kNoSession = "登录已失效,请重新登录";

const std::set<std::string>& KnownTypes() {
  static const std::set<std::string> types = {"1001", "1002", "5001", "5002", "5003",
                                              "5004", "6001", "6002", "7001", "9999"};
  return types;
}

std::string NowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string TodayText() { return NowText().substr(0, 10); }

std::string WriteJson(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  b["emitUTF8"] = true;
  return Json::writeString(b, v);
}

Json::Value Body(const std::string& code, const std::string& msg) {
  Json::Value v(Json::objectValue);
  v["code"] = code;
  v["msg"] = msg;
  return v;
}

std::string Wrap(const std::string& type, Json::Value inner) {
  Json::Value root(Json::objectValue);
  root[type] = std::move(inner);
  return WriteJson(root);
}

std::string Ok(const std::string& type, const std::string& msg) { return Wrap(type, Body("0", msg)); }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

bool ParseInt(std::string_view s, int64_t& out) {
  s = TrimBlanks(s);
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 12) return false;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = neg ? -v : v;
  return true;
}

size_t CharCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

const std::string& Need(const Form& form, const char* key) {
  const std::string* v = form.Find(key);
  if (!v) throw RequestError(std::string("缺少参数: ") + key);
  return *v;
}

std::string Opt(const Form& form, const char* key) {
  const std::string* v = form.Find(key);
  return v ? *v : std::string();
}

int64_t IntArg(const Form& form, const char* key, int64_t fallback) {
  const std::string* v = form.Find(key);
  if (!v || TrimBlanks(*v).empty()) return fallback;
  int64_t out = 0;
  if (!ParseInt(*v, out)) throw RequestError(std::string("参数格式错误: ") + key);
  return out;
}

const TableDef& TableArg(const Form& form) {
  const std::string& name = Need(form, "table");
  const TableDef* t = FindTable(name);
  if (!t) throw RequestError("未知的数据表: " + name);
  return *t;
}

void CheckRight(Right right, const Actor& a) {
  if (right == Right::kNone) throw RequestError("不允许对该数据表进行此操作");
  if (right == Right::kSuper && !a.super()) throw RequestError(kNoRight);
}

// Reads the type of a body that failed to decode, for the member of its refusal.
std::string GuessType(std::string_view body) {
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    start = end + 1;
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (TrimBlanks(pair.substr(0, eq)) == "type") {
      std::string v(pair.substr(eq + 1));
      return KnownTypes().count(v) ? v : "0";
    }
  }
  return "0";
}

// The canonical id of the row of `table` whose `key` equals value, within the merchant.
std::optional<std::string> FindOwned(Database& db, const std::string& table, const std::string& key,
                                     const std::string& agentid, const std::string& value) {
  Statement s(db.handle(), "SELECT " + QuoteName(key) + " FROM " + QuoteName(table) +
                               " WHERE agentid = ? AND " + QuoteName(key) + " = ? LIMIT 1");
  s.Bind(1, agentid).Bind(2, value);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

std::string Canonical(Database& db, const ColumnDef& col, const std::string& agentid, const std::string& value) {
  auto found = FindOwned(db, col.ref_table, col.ref_key, agentid, value);
  if (!found) {
    static const std::map<std::string, std::string> kWhat = {{"t_agent_userlist_type", "人员分组"},
                                                             {"t_numberType", "号码分类"},
                                                             {"t_callplan", "任务计划"},
                                                             {"t_agent_userlist", "人员"},
                                                             {"t_message", "公告"}};
    auto it = kWhat.find(col.ref_table);
    throw RequestError("所选的" + (it == kWhat.end() ? col.ref_table : it->second) + "不存在");
  }
  return *found;
}

// Splits upload bytes (code page 936) at "||" and "&", never inside a two-byte character.
// Stops after max_items + 1 items: enough to tell that a file holds too many.
std::vector<std::string_view> SplitItems(std::string_view bytes, size_t max_items) {
  std::vector<std::string_view> items;
  size_t begin = 0, i = 0;
  auto cut = [&](size_t end, size_t skip) {
    if (end > begin) items.push_back(bytes.substr(begin, end - begin));
    i = end + skip;
    begin = i;
  };
  while (i < bytes.size() && items.size() <= max_items) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x81 && c != 0xFF && i + 1 < bytes.size()) {
      i += 2;
    } else if (c == '&') {
      cut(i, 1);
    } else if (c == '|' && i + 1 < bytes.size() && bytes[i + 1] == '|') {
      cut(i, 2);
    } else {
      ++i;
    }
  }
  if (bytes.size() > begin && items.size() <= max_items) items.push_back(bytes.substr(begin));
  return items;
}

bool PlausiblePhone(std::string_view phone) {
  if (phone.empty() || phone.size() > 32) return false;
  bool digit = false;
  for (char c : phone) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '+' && c != '-' && c != ' ') {
      return false;
    }
  }
  return digit;
}

Json::Value OperatorRow(Statement& s) {
  Json::Value row(Json::objectValue);
  for (int i = 0; i < s.Columns(); ++i) row[s.Name(i)] = s.Name(i) == "password" ? std::string() : s.Text(i);
  return row;
}

// Moves `num` free numbers of a category to a staff member of a plan; the caller
// holds the database lock inside a transaction. Returns the message of the outcome.
std::string DispatchLocked(Database& db, const std::string& agentid, const std::string& plan,
                           const std::string& staff, const std::string& category, int64_t num,
                           const std::string& now) {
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
  struct Number {
    std::string bid, phone, names;
  };
  std::vector<Number> picked;
  {
    Statement f(db.handle(),
                "SELECT bid, phone, names FROM t_numberlist WHERE agentid = ? AND tid = ? AND status = '0' "
                "ORDER BY bid LIMIT ?");
    f.Bind(1, agentid).Bind(2, *tid).Bind(3, num);
    while (f.Step()) picked.push_back({f.Text(0), f.Text(1), f.Text(2)});
  }
  if (static_cast<int64_t>(picked.size()) < num) {
    throw RequestError("该分类下空闲号码不足,当前剩余" + std::to_string(picked.size()) + "个");
  }
  Statement mark(db.handle(), "UPDATE t_numberlist SET status = '1' WHERE bid = ? AND status = '0'");
  Statement add(db.handle(),
                "INSERT INTO t_call_umberlist (agentid, user_uid, plan_hid, bid, tid, names, phone, status, "
                "calltime, calldatetime, creationtime) VALUES (?, ?, ?, ?, ?, ?, ?, '0', '', '', ?)");
  for (const auto& n : picked) {
    mark.Bind(1, n.bid);
    mark.Run();
    if (db.Changes() != 1) throw RequestError("号码状态已改变,请重试");
    add.Bind(1, agentid).Bind(2, *uid).Bind(3, *kid).Bind(4, n.bid).Bind(5, *tid).Bind(6, n.names);
    add.Bind(7, n.phone).Bind(8, now);
    add.Run();
    mark.Reset();
    add.Reset();
  }
  return "成功派发" + std::to_string(picked.size()) + "个号码";
}

}  // namespace

Service::Service(const std::string& db_path) : db_(db_path) {
  for (const auto& s : SchemaStatements()) db_.Exec(s);
}

Service::~Service() {
  stopping_ = true;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    threads.swap(import_threads_);
  }
  for (auto& t : threads) t.join();
}

std::string Service::Refusal(const std::string& code, const std::string& msg) {
  return Wrap(code, Body("1", msg));
}

std::string Service::HandleForm(std::string_view body) {
  FormResult parsed = ParseForm(body);
  if (!parsed.form) return Refusal(GuessType(body), parsed.error);
  const std::string* type = parsed.form->Find("type");
  if (!type) return Refusal("0", "缺少请求类型");
  if (!KnownTypes().count(*type)) return Refusal("0", "未知的请求类型");
  try {
    return Dispatch(*type, *parsed.form);
  } catch (const RequestError& e) {
    return Refusal(*type, e.what());
  } catch (const DbError& e) {
    return Refusal(*type, std::string("数据库错误: ") + e.what());
  } catch (const std::exception&) {
    return Refusal(*type, "服务器内部错误");
  }
}

std::string Service::Dispatch(const std::string& type, const Form& form) {
  if (type == "9999") return Ok(type, "服务器运行正常");
  if (type == "1001") return SignUp(form);
  if (type == "1002") return Login(form);
  if (type == "5001") return Query(form);
  if (type == "5002") return Update(form);
  if (type == "5003") return Delete(form);
  if (type == "5004") return Insert(form);
  if (type == "6001") return ImportStart(form);
  if (type == "6002") return ImportProgress(form);
  return DispatchNumbers(form);
}

bool Service::FindSession(const std::string& key, Actor& actor) {
  if (key.empty()) return false;
  int64_t lid = 0;
  {
    std::lock_guard<std::mutex> lock(session_mutex_);
    auto it = sessions_.find(key);
    if (it == sessions_.end()) return false;
    auto now = std::chrono::steady_clock::now();
    if (now - it->second.last_use > kSessionIdle) {
      sessions_.erase(it);
      return false;
    }
    it->second.last_use = now;
    lid = it->second.lid;
  }
  std::lock_guard<std::mutex> lock(db_mutex_);
  // A session ends with its operator, and with its merchant's account when disabled.
  Statement s(db_.handle(),
              "SELECT o.agentid, o.types, o.cgint, o.phone FROM t_agent_operator o JOIN t_agent a "
              "ON a.agentid = o.agentid AND a.status = '0' WHERE o.lid = ?");
  s.Bind(1, lid);
  if (!s.Step()) return false;
  actor.lid = lid;
  actor.agentid = s.Text(0);
  actor.types = s.Text(1);
  actor.cgint = s.Text(2);
  actor.phone = s.Text(3);
  return true;
}

Actor Service::RequireSession(const Form& form, const char* key) {
  Actor a;
  const std::string* k = form.Find(key);
  if (!k || !FindSession(*k, a)) throw RequestError(kNoSession);
  return a;
}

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
  Statement o(db_.handle(),
              "INSERT INTO t_agent_operator (agentid, userkey, types, names, phone, password, cgint, logintime, "
              "creationtime) VALUES (?, ?, '0', ?, ?, ?, '1', '', ?)");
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
  std::string hash = HashPassword(password);
  std::lock_guard<std::mutex> lock(db_mutex_);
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
  int64_t lid = 0;
  std::string agentid, stored;
  {
    std::lock_guard<std::mutex> lock(db_mutex_);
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
  if (!VerifyPassword(password, stored)) throw RequestError("账号或密码错误");
  std::string key = RandomHex(16);
  std::string now = NowText();
  Json::Value inner = Body("0", "登录成功");
  {
    std::lock_guard<std::mutex> lock(db_mutex_);
    Statement st(db_.handle(), "SELECT status FROM t_agent WHERE agentid = ?");
    st.Bind(1, agentid);
    if (!st.Step() || st.Text(0) != "0") throw RequestError("该商户账户已被禁用");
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

std::string Service::Query(const Form& form) {
  Actor a = RequireSession(form);
  const TableDef& t = TableArg(form);
  FieldList fields = ParseFields(Need(form, "field"), t);
  SqlFragment cond = ParseCondition(Need(form, "condition"), t, a.agentid);
  SortOrder sort = ParseSort(Opt(form, "sort"), t);
  int64_t page = IntArg(form, "page", -1);
  int64_t num = IntArg(form, "num", 0);
  if (num > kMaxPageSize) throw RequestError("每页最多1000条");

  std::string from = " FROM " + QuoteName(t.name) + " WHERE \"agentid\" = ?";
  if (!cond.sql.empty()) from += " AND " + cond.sql;
  std::vector<std::string> params{a.agentid};
  params.insert(params.end(), cond.params.begin(), cond.params.end());

  Json::Value inner = Body("0", "查询成功");
  std::lock_guard<std::mutex> lock(db_mutex_);
  if (fields.count) {
    Statement s(db_.handle(), "SELECT COUNT(*)" + from);
    s.BindAll(params);
    s.Step();
    Json::Value row(Json::objectValue);
    row["COUNT(*)"] = s.Text(0);
    Json::Value rows(Json::arrayValue);
    rows.append(row);
    inner["dataoA"] = rows;
    return Wrap("5001", inner);
  }
  // Rows that tie on the sort keep the order of their keys, in the direction of
  // the first sort column, so "newest first" holds within one second too.
  std::string order = sort.sql;
  for (const auto& o : t.order) order += (order.empty() ? "" : ", ") + o + (sort.first_descending ? " DESC" : "");
  std::string select = "SELECT ";
  for (size_t i = 0; i < fields.columns.size(); ++i) {
    if (i) select += ", ";
    select += fields.columns[i]->Masked() ? "''" : QuoteName(fields.columns[i]->name);
  }
  bool paged = page >= 0 && num > 0;
  int64_t zpage = 0;
  if (paged) {
    Statement c(db_.handle(), "SELECT COUNT(*)" + from);
    c.BindAll(params);
    c.Step();
    int64_t total = c.Int(0);
    zpage = (total + num - 1) / num;
    if (page >= zpage) page = std::max<int64_t>(zpage - 1, 0);
  }
  std::string sql = select + from + " ORDER BY " + order;
  if (paged) sql += " LIMIT ? OFFSET ?";
  Statement s(db_.handle(), sql);
  s.BindAll(params);
  if (paged) {
    s.Bind(static_cast<int>(params.size()) + 1, num);
    s.Bind(static_cast<int>(params.size()) + 2, page * num);
  }
  Json::Value rows(Json::arrayValue);
  while (s.Step()) {
    Json::Value row(Json::objectValue);
    for (size_t i = 0; i < fields.columns.size(); ++i) row[fields.columns[i]->name] = s.Text(static_cast<int>(i));
    rows.append(std::move(row));
  }
  if (paged) {
    Json::Value data(Json::objectValue);
    data["data"] = std::move(rows);
    data["page"] = static_cast<Json::Int64>(page);
    data["zpage"] = static_cast<Json::Int64>(zpage);
    inner["dataoA"] = std::move(data);
  } else {
    inner["dataoA"] = std::move(rows);
  }
  return Wrap("5001", inner);
}

std::string Service::Update(const Form& form) {
  Actor a = RequireSession(form);
  const TableDef& t = TableArg(form);
  CheckRight(t.update, a);
  auto sets = ParseAssignments(Need(form, "value"), t);
  SqlFragment cond = ParseCondition(Need(form, "condition"), t, a.agentid);
  if (cond.sql.empty()) throw RequestError("修改条件不能为空");
  const bool operators = t.name == "t_agent_operator";
  std::string new_types;
  std::vector<std::pair<const ColumnDef*, std::string>> kept;
  for (auto& [col, v] : sets) {
    if (!col->Has(kAssign)) throw RequestError("不能修改字段: " + col->name);
    if (col->Has(kPassword)) {
      if (v.empty()) continue;  // a list shows no password; an empty one keeps it
      v = HashPassword(v);
    }
    if (operators && col->name == "types") {
      if (v != "0" && v != "1") throw RequestError("账户类型错误");
      new_types = v;
    }
    if (operators && col->name == "phone" && v.empty()) throw RequestError("请输入手机号");
    kept.emplace_back(col, std::move(v));
  }
  std::string where = " WHERE \"agentid\" = ? AND " + cond.sql;
  std::vector<std::string> params{a.agentid};
  params.insert(params.end(), cond.params.begin(), cond.params.end());

  std::lock_guard<std::mutex> lock(db_mutex_);
  Transaction tx(db_);
  for (auto& [col, v] : kept) {
    if (!col->ref_table.empty()) v = Canonical(db_, *col, a.agentid, v);
  }
  if (operators && !new_types.empty()) {
    Statement s(db_.handle(), "SELECT lid, types, cgint FROM t_agent_operator" + where);
    s.BindAll(params);
    while (s.Step()) {
      if (s.Int(0) == a.lid && s.Text(1) != new_types) throw RequestError("不能修改自己的账户类型");
      if (s.Text(2) == "1" && new_types != "0") throw RequestError("不能修改初始超级管理员的账户类型");
    }
  }
  if (!kept.empty()) {
    std::string sql = "UPDATE " + QuoteName(t.name) + " SET ";
    std::vector<std::string> values;
    for (size_t i = 0; i < kept.size(); ++i) {
      if (i) sql += ", ";
      sql += QuoteName(kept[i].first->name) + " = ?";
      values.push_back(kept[i].second);
    }
    values.insert(values.end(), params.begin(), params.end());
    Statement s(db_.handle(), sql + where);
    s.BindAll(values);
    try {
      s.Run();
    } catch (const DbError& e) {
      if (e.code() == SQLITE_CONSTRAINT) throw RequestError(operators ? "该手机号已被使用" : "数据重复");
      throw;
    }
  }
  tx.Commit();
  return Ok("5002", "修改成功");
}

std::string Service::Delete(const Form& form) {
  Actor a = RequireSession(form);
  const TableDef& t = TableArg(form);
  CheckRight(t.remove, a);
  SqlFragment cond = ParseCondition(Need(form, "condition"), t, a.agentid);
  if (cond.sql.empty()) throw RequestError("删除条件不能为空");
  std::string where = " WHERE \"agentid\" = ? AND " + cond.sql;
  std::vector<std::string> params{a.agentid};
  params.insert(params.end(), cond.params.begin(), cond.params.end());

  std::lock_guard<std::mutex> lock(db_mutex_);
  Transaction tx(db_);
  if (t.name == "t_agent_operator") {
    Statement s(db_.handle(), "SELECT lid, types, cgint FROM t_agent_operator" + where);
    s.BindAll(params);
    while (s.Step()) {
      if (s.Int(0) == a.lid) throw RequestError("您不能删除自己呢!");
      if (s.Text(1) == "0" && a.cgint != "1") {
        throw RequestError("您账户不是初始超级管理员登录账号,不能删除超级管理员!");
      }
      if (s.Text(2) == "1") throw RequestError("不能删除初始超级管理员");
    }
  } else if (t.name == "t_numberType") {
    Statement s(db_.handle(),
                "SELECT COUNT(*) FROM t_numberlist WHERE agentid = ? AND tid IN (SELECT CAST(tid AS TEXT) FROM "
                "t_numberType" + where + ")");
    s.Bind(1, a.agentid);
    s.BindAll(params, 2);
    s.Step();
    if (s.Int(0) > 0) throw RequestError("该分组下有号码,请先将号码删除或则移动至其他分类,再删除！");
  }
  Statement s(db_.handle(), "DELETE FROM " + QuoteName(t.name) + where);
  s.BindAll(params);
  s.Run();
  tx.Commit();
  return Ok("5003", "删除成功");
}

std::string Service::Insert(const Form& form) {
  Actor a = RequireSession(form);
  const TableDef& t = TableArg(form);
  CheckRight(t.insert, a);
  auto pairs = ParseInsert(Need(form, "field"), Need(form, "value"), t);
  const bool operators = t.name == "t_agent_operator";
  std::vector<std::pair<const ColumnDef*, std::string>> cols;
  bool has_types = false;
  for (auto& [col, v] : pairs) {
    if (col->name == "agentid") {
      if (v != a.agentid) throw RequestError("不能为其他商户添加数据");
      continue;
    }
    if (!col->Has(kInsert)) throw RequestError("不能写入字段: " + col->name);
    if (col->Has(kPassword)) v = HashPassword(v);
    if (operators && col->name == "types") {
      if (v != "0" && v != "1") throw RequestError("账户类型错误");
      has_types = true;
    }
    if (operators && col->name == "phone" && v.empty()) throw RequestError("请输入手机号");
    cols.emplace_back(col, std::move(v));
  }
  if (operators) {
    bool has_phone = std::any_of(cols.begin(), cols.end(), [](auto& p) { return p.first->name == "phone"; });
    if (!has_phone) throw RequestError("请输入手机号");
  }
  std::vector<std::string> names{"agentid"}, values{a.agentid};
  if (t.Find("creationtime")) {
    names.push_back("creationtime");
    values.push_back(NowText());
  }
  if (operators) {
    names.push_back("cgint");
    values.push_back("0");
    if (!has_types) {
      names.push_back("types");
      values.push_back("1");
    }
  }
  if (t.name == "t_numberlist") {
    names.push_back("status");
    values.push_back("0");
  }

  std::lock_guard<std::mutex> lock(db_mutex_);
  Transaction tx(db_);
  for (auto& [col, v] : cols) {
    if (!col->ref_table.empty()) v = Canonical(db_, *col, a.agentid, v);
    names.push_back(col->name);
    values.push_back(v);
  }
  std::string sql = "INSERT INTO " + QuoteName(t.name) + " (";
  for (size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + QuoteName(names[i]);
  sql += ") VALUES (";
  for (size_t i = 0; i < names.size(); ++i) sql += i ? ", ?" : "?";
  sql += ")";
  Statement s(db_.handle(), sql);
  s.BindAll(values);
  try {
    s.Run();
  } catch (const DbError& e) {
    if (e.code() != SQLITE_CONSTRAINT) throw;
    if (operators) throw RequestError("该手机号已被使用");
    if (t.name == "t_callplan_userlist") throw RequestError("该分组已经安排在此任务计划中");
    throw RequestError("数据重复");
  }
  tx.Commit();
  return Ok("5004", "添加成功");
}

std::string Service::HandleUpload(std::string_view body, std::string_view file_type,
                                  std::string_view session_key) {
  try {
    Actor a;
    if (!FindSession(std::string(TrimBlanks(session_key)), a)) return Refusal("up", kNoSession);
    std::string_view kind = TrimBlanks(file_type);
    if (kind.size() < 3 || std::tolower(static_cast<unsigned char>(kind[0])) != 't' ||
        std::tolower(static_cast<unsigned char>(kind[1])) != 'x' ||
        std::tolower(static_cast<unsigned char>(kind[2])) != 't') {
      return Refusal("up", "不支持的上传类型");
    }
    auto up = std::make_shared<Upload>();
    up->part0 = RandomAlnum(16);
    up->part1 = RandomAlnum(24);
    up->agentid = a.agentid;
    up->bytes.assign(body.data(), body.size());
    up->created = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(upload_mutex_);
    for (auto it = uploads_.begin(); it != uploads_.end();) {
      bool old = up->created - it->second->created > kUploadLife;
      bool running = false;
      if (it->second->started) {
        std::lock_guard<std::mutex> l(it->second->m);
        running = !it->second->finished;
      }
      it = old && !running ? uploads_.erase(it) : std::next(it);
    }
    if (uploads_.size() >= kMaxUploads) return Refusal("up", "上传过于频繁,请稍后再试");
    std::string key = up->part0 + "_" + up->part1;
    uploads_[key] = up;
    return Wrap("up", Body("0", key));
  } catch (const std::exception&) {
    return Refusal("up", "服务器内部错误");
  }
}

std::string Service::ImportStart(const Form& form) {
  JoinEndedImports();
  std::string part0(TrimBlanks(Need(form, "userkey")));
  std::string part1(TrimBlanks(Need(form, "filekey")));
  const std::string& tid_text = Need(form, "tid");
  std::shared_ptr<Upload> up;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    auto it = uploads_.find(part0 + "_" + part1);
    if (it == uploads_.end()) throw RequestError("上传的文件不存在或已过期");
    if (it->second->started) throw RequestError("该文件已经开始导入");
    up = it->second;
  }
  std::string tid;
  {
    std::lock_guard<std::mutex> lock(db_mutex_);
    auto found = FindOwned(db_, "t_numberType", "tid", up->agentid, tid_text);
    if (!found) throw RequestError("号码分类不存在,请先选择号码分类");
    tid = *found;
  }
  // Claims the file: from here on only this request reads its bytes, and a
  // refusal below gives them back for another start.
  std::string whole;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    if (up->started) throw RequestError("该文件已经开始导入");
    up->started = true;
    whole.swap(up->bytes);
  }
  std::vector<std::string_view> raw;
  std::vector<std::pair<std::string, std::string>> items;  // name, phone
  int64_t unreadable = 0;
  try {
    std::string_view bytes = whole;
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    raw = SplitItems(bytes, kMaxImportItems);
    if (raw.size() > kMaxImportItems) throw RequestError("单次最多导入10万个号码");
    items.reserve(raw.size());
    for (std::string_view r : raw) {
      std::optional<std::string> text = plat::text::FromGbk(r);
      if (!text || text->find('\0') != std::string::npos) {
        ++unreadable;
        continue;
      }
      size_t cut = text->rfind('_');
      std::string name = cut == std::string::npos ? std::string() : text->substr(0, cut);
      std::string phone(TrimBlanks(cut == std::string::npos ? std::string_view(*text)
                                                            : std::string_view(*text).substr(cut + 1)));
      if (!PlausiblePhone(phone)) {
        ++unreadable;
        continue;
      }
      items.emplace_back(std::move(name), std::move(phone));
    }
  } catch (...) {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    up->bytes.swap(whole);
    up->started = false;
    throw;
  }
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    up->total = static_cast<int64_t>(raw.size());
    up->done = unreadable;
    {
      std::lock_guard<std::mutex> l(up->m);
      up->msg = unreadable ? "有" + std::to_string(unreadable) + "个号码无法识别" : "";
    }
    ++running_imports_;
    import_threads_.emplace_back(&Service::RunImport, this, up, tid, std::move(items));
  }
  return Ok("6001", "开始导入" + std::to_string(raw.size()) + "个号码");
}

void Service::RunImport(std::shared_ptr<Upload> up, std::string tid,
                        std::vector<std::pair<std::string, std::string>> items) {
  int64_t imported = 0;
  std::string error;
  try {
    for (size_t begin = 0; begin < items.size() && !stopping_; begin += kImportBatch) {
      size_t end = std::min(items.size(), begin + kImportBatch);
      std::string now = NowText();
      std::lock_guard<std::mutex> lock(db_mutex_);
      Transaction tx(db_);
      Statement s(db_.handle(),
                  "INSERT INTO t_numberlist (agentid, tid, phone, names, status, creationtime) "
                  "VALUES (?, ?, ?, ?, '0', ?)");
      for (size_t i = begin; i < end; ++i) {
        s.Bind(1, up->agentid).Bind(2, tid).Bind(3, items[i].second).Bind(4, items[i].first).Bind(5, now);
        s.Run();
        s.Reset();
      }
      tx.Commit();
      imported += static_cast<int64_t>(end - begin);
      up->done += static_cast<int64_t>(end - begin);
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  // Once an import reads as finished, its thread is also listed as ended, so the
  // next import start or wait joins it.
  std::lock_guard<std::mutex> lock(upload_mutex_);
  {
    std::lock_guard<std::mutex> l(up->m);
    up->finished = true;
    int64_t unreadable = up->total - static_cast<int64_t>(items.size());
    if (!error.empty()) {
      up->failed = true;
      up->msg = "导入失败,已导入" + std::to_string(imported) + "个号码: " + error;
    } else {
      up->msg = "导入完成,成功导入" + std::to_string(imported) + "个号码";
      if (unreadable > 0) up->msg += ",无法识别" + std::to_string(unreadable) + "个";
    }
  }
  --running_imports_;
  ended_imports_.push_back(std::this_thread::get_id());
  imports_cv_.notify_all();
}

void Service::JoinEndedImports() {
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    for (std::thread::id id : ended_imports_) {
      auto it = std::find_if(import_threads_.begin(), import_threads_.end(),
                             [id](const std::thread& t) { return t.get_id() == id; });
      if (it == import_threads_.end()) continue;
      ended.push_back(std::move(*it));
      import_threads_.erase(it);
    }
    ended_imports_.clear();
  }
  for (auto& t : ended) t.join();
}

void Service::WaitForImports() {
  {
    std::unique_lock<std::mutex> lock(upload_mutex_);
    imports_cv_.wait(lock, [this] { return running_imports_ == 0; });
  }
  JoinEndedImports();
}

size_t Service::ImportThreads() {
  std::lock_guard<std::mutex> lock(upload_mutex_);
  return import_threads_.size();
}

std::string Service::ImportProgress(const Form& form) {
  Actor a = RequireSession(form);
  const std::string& whole = Need(form, "user_filekey");
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= whole.size()) {
    size_t end = whole.find('_', start);
    if (end == std::string::npos) end = whole.size();
    std::string_view p = TrimBlanks(std::string_view(whole).substr(start, end - start));
    if (!p.empty()) parts.emplace_back(p);
    start = end + 1;
  }
  std::shared_ptr<Upload> up;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    if (parts.size() == 2) {
      auto it = uploads_.find(parts[0] + "_" + parts[1]);
      if (it != uploads_.end() && it->second->agentid == a.agentid) up = it->second;
    }
  }
  if (!up) throw RequestError("导入任务不存在");
  std::lock_guard<std::mutex> l(up->m);
  if (up->failed) throw RequestError(up->msg);
  Json::Value inner = Body("0", up->finished ? up->msg : (up->started ? "正在导入" : "导入尚未开始"));
  Json::Value data(Json::objectValue);
  data["data_zjd"] = static_cast<Json::Int64>(up->total.load());
  data["data_dqjd"] = static_cast<Json::Int64>(up->done.load());
  inner["dataoj"] = data;
  return Wrap("6002", inner);
}

std::string Service::DispatchNumbers(const Form& form) {
  Actor a = RequireSession(form);
  const std::string& plan = Need(form, "plan_hid");
  const std::string& staff = Need(form, "user_id");
  const std::string& tid = Need(form, "tid");
  int64_t num = 0;
  std::string_view num_text = TrimBlanks(Need(form, "num"));
  bool digits = !num_text.empty() && std::all_of(num_text.begin(), num_text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (!digits || !ParseInt(num_text, num) || num <= 0 || num > kMaxDispatch) {
    throw RequestError("派发数量必须是1到100000之间的整数");
  }
  std::lock_guard<std::mutex> lock(db_mutex_);
  Transaction tx(db_);
  std::string msg = DispatchLocked(db_, a.agentid, plan, staff, tid, num, NowText());
  tx.Commit();
  return Ok("7001", msg);
}

}  // namespace brenvo::server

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
