// The generic table requests: query, update, delete and insert.
#include <algorithm>

#include "server/crypto.h"
#include "server/failure.h"
#include "server/grammar.h"
#include "server/service.h"
#include "server/service_common.h"

namespace brenvo::server {
namespace {

// A num above this is refused; a num of 0 or less leaves the query unpaged.
constexpr int64_t kMaxPageSize = 1000;

// Columns whose value a merchant keeps once: the serials the dialogs draw for new rows.
struct SerialRule {
  const char* table;
  const char* column;
  const char* refusal;
};
// SerialOf compares table names exactly, so a table that is not listed here gets no serial check.
constexpr SerialRule kSerials[] = {
    {"t_agent_userlist_type", "serialnumber", "该分组编号已存在,请重试"},
    {"t_numberType", "serialnumber", "该分类编号已存在,请重试"},
    {"t_callplan", "callserialnumber", "该任务计划编号已存在,请重试"},
    {"t_message", "snaid", "该公告编号已存在,请重试"},
};

const SerialRule* SerialOf(const TableDef& t) {
  for (const auto& r : kSerials) {
    if (t.name == r.table) return &r;
  }
  return nullptr;
}

}  // namespace

// Every query is first limited to the actor's agentid, which is bound first, and the parsed
// condition's parameters follow from position 2.
std::string Service::Query(const Form& form) {
  Actor a = RequireSession(form);
  const TableDef& t = TableArg(form);
  FieldList fields = ParseFields(Need(form, "field"), t);
  SqlFragment cond = ParseCondition(Need(form, "condition"), t, a.agentid);
  SortOrder sort = ParseSort(Opt(form, "sort"), t);
  // With the defaults (page -1, num 0), a query is paged only when both page and num are given.
  int64_t page = IntArg(form, "page", -1);
  int64_t num = IntArg(form, "num", 0);
  if (num > kMaxPageSize) throw RequestError("每页最多1000条");

  std::string from = " FROM " + QuoteName(t.name) + " WHERE \"agentid\" = ?";
  if (!cond.sql.empty()) from += " AND " + cond.sql;
  std::vector<std::string> params{a.agentid};
  params.insert(params.end(), cond.params.begin(), cond.params.end());

  Json::Value inner = Body("0", "查询成功");
  TrimAfterLargeReply trim;
  DatabaseHold lock(*this);
  // A count request returns one row keyed "COUNT(*)" and ignores sort and paging.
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
  // Example: sort "time DESC" with key columns {"id"} gives "time DESC, id DESC". With no sort,
  // the key columns alone set the order.
  for (const auto& o : t.order) order += (order.empty() ? "" : ", ") + o + (sort.first_descending ? " DESC" : "");
  std::string select = "SELECT ";
  for (size_t i = 0; i < fields.columns.size(); ++i) {
    if (i) select += ", ";
    // A masked column is selected as the literal '', so its name stays in the reply with an empty
    // value.
    select += fields.columns[i]->Masked() ? "''" : QuoteName(fields.columns[i]->name);
  }
  bool paged = page >= 0 && num > 0;
  // The count gives the pages of a paged query and the room for the reply.
  int64_t total = 0;
  {
    Statement c(db_.handle(), "SELECT COUNT(*)" + from);
    c.BindAll(params);
    c.Step();
    total = c.Int(0);
  }
  // zpage is total divided by num, rounded up. With total 25 and num 10, zpage is 3; a request for
  // page 5 drops to 2, and expected = clamp(25 − 20, 0, 10) = 5. With total 0, page becomes 0 and
  // expected 0.
  int64_t zpage = 0, expected = total;
  if (paged) {
    zpage = (total + num - 1) / num;
    if (page >= zpage) page = std::max<int64_t>(zpage - 1, 0);
    expected = std::clamp<int64_t>(total - page * num, 0, num);
  }
  std::string sql = select + from + " ORDER BY " + order;
  if (paged) sql += " LIMIT ? OFFSET ?";
  Statement s(db_.handle(), sql);
  s.BindAll(params);
  if (paged) {
    // LIMIT and OFFSET take the two positions after the agentid and condition parameters.
    s.Bind(static_cast<int>(params.size()) + 1, num);
    s.Bind(static_cast<int>(params.size()) + 2, page * num);
  }
  // The rows are written one by one: a large list is never held as a tree.
  Json::Value root(Json::objectValue);
  // The rows go under "5001"/"dataoA", plus "data" when paged, next to "page" and "zpage".
  std::vector<std::string> path{"5001", "dataoA"};
  if (paged) {
    Json::Value data(Json::objectValue);
    data["data"] = Json::Value(Json::arrayValue);
    data["page"] = static_cast<Json::Int64>(page);
    data["zpage"] = static_cast<Json::Int64>(zpage);
    inner["dataoA"] = std::move(data);
    path.push_back("data");
  } else {
    inner["dataoA"] = Json::Value(Json::arrayValue);
  }
  root["5001"] = std::move(inner);
  RowsReply reply(root, path, static_cast<size_t>(expected));
  // The row object is reused; every row sets the same keys, so no value from an earlier row
  // carries over.
  Json::Value row(Json::objectValue);
  while (s.Step()) {
    for (size_t i = 0; i < fields.columns.size(); ++i) row[fields.columns[i]->name] = s.Text(static_cast<int>(i));
    reply.Add(row);
  }
  return trim.Keep(reply.Finish());
}

// Rights are checked before parsing. An empty condition is refused, so an update never reaches
// every row of the merchant at once.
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
    // An operator's types may only be "0" or "1"; the chosen value is kept for the own-account and
    // initial-operator checks below.
    if (operators && col->name == "types") {
      if (v != "0" && v != "1") throw RequestError("账户类型错误");
      new_types = v;
    }
    if (operators && col->name == "phone" && v.empty()) throw RequestError("请输入手机号");
    kept.emplace_back(col, std::move(v));
  }
  // The agentid filter always comes first, so a condition can only narrow the merchant's own rows.
  std::string where = " WHERE \"agentid\" = ? AND " + cond.sql;
  std::vector<std::string> params{a.agentid};
  params.insert(params.end(), cond.params.begin(), cond.params.end());

  DatabaseHold lock(*this);
  Transaction tx(db_);
  for (auto& [col, v] : kept) {
    // Referenced values are mapped through Canonical inside the transaction, under the same hold
    // as the write.
    if (!col->ref_table.empty()) v = Canonical(db_, *col, a.agentid, v);
  }
  if (const SerialRule* rule = SerialOf(t)) {
    for (const auto& [col, v] : kept) {
      if (col->name != rule->column) continue;
      // The serial may stay on the row that has it, but reach no other row, and
      // one value can serve one row only.
      Statement matched(db_.handle(), "SELECT COUNT(*) FROM " + QuoteName(t.name) + where);
      matched.BindAll(params);
      matched.Step();
      Statement other(db_.handle(), "SELECT COUNT(*) FROM " + QuoteName(t.name) + " WHERE agentid = ? AND " +
                                        QuoteName(rule->column) + " = ? AND rowid NOT IN (SELECT rowid FROM " +
                                        QuoteName(t.name) + where + ")");
      other.Bind(1, a.agentid).Bind(2, v);
      // The condition's parameters start at 3, after the agentid and the serial.
      other.BindAll(params, 3);
      other.Step();
      if (matched.Int(0) > 1 || other.Int(0) > 0) throw RequestError(rule->refusal);
    }
  }
  // An operator may not change the type of their own row, and a row with cgint '1' may only be set
  // to types '0'.
  if (operators && !new_types.empty()) {
    Statement s(db_.handle(), "SELECT lid, types, cgint FROM t_agent_operator" + where);
    s.BindAll(params);
    while (s.Step()) {
      if (s.Int(0) == a.lid && s.Text(1) != new_types) throw RequestError("不能修改自己的账户类型");
      if (s.Text(2) == "1" && new_types != "0") throw RequestError("不能修改初始超级管理员的账户类型");
    }
  }
  // When only empty passwords were sent, kept is empty: no UPDATE runs, yet the request still
  // commits and reports success.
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
      // On the operator table, a duplicate is reported as a phone already in use.
      if (e.duplicate()) throw RequestError(operators ? "该手机号已被使用" : kDuplicate);
      throw;
    }
  }
  tx.Commit();
  return Ok("5002", "修改成功");
}

// All checks run inside the transaction before the DELETE, and one offending row refuses the whole
// request.
std::string Service::Delete(const Form& form) {
  Actor a = RequireSession(form);
  const TableDef& t = TableArg(form);
  CheckRight(t.remove, a);
  SqlFragment cond = ParseCondition(Need(form, "condition"), t, a.agentid);
  if (cond.sql.empty()) throw RequestError("删除条件不能为空");
  std::string where = " WHERE \"agentid\" = ? AND " + cond.sql;
  std::vector<std::string> params{a.agentid};
  params.insert(params.end(), cond.params.begin(), cond.params.end());

  DatabaseHold lock(*this);
  Transaction tx(db_);
  if (t.name == "t_agent_operator") {
    // The actor's own row is refused, and so is any cgint '1' row. A types '0' row may be deleted
    // only by an actor whose cgint is '1'.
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
    // tid is compared with the text form of each targeted type's tid, so a type that still has
    // numbers cannot be deleted.
    Statement s(db_.handle(),
                "SELECT COUNT(*) FROM t_numberlist WHERE agentid = ? AND tid IN (SELECT CAST(tid AS TEXT) FROM "
                "t_numberType" +
                    where + ")");
    s.Bind(1, a.agentid);
    s.BindAll(params, 2);
    s.Step();
    if (s.Int(0) > 0) throw RequestError("该分组下有号码,请先将号码删除或则移动至其他分类,再删除！");
  } else if (t.name == "t_agent_userlist_type") {
    Statement s(db_.handle(),
                "SELECT COUNT(*) FROM t_agent_userlist WHERE agentid = ? AND rtypeid IN (SELECT CAST(hid AS TEXT) "
                "FROM t_agent_userlist_type" +
                    where + ")");
    s.Bind(1, a.agentid);
    s.BindAll(params, 2);
    s.Step();
    if (s.Int(0) > 0) throw RequestError("该分组下有人员,请先将人员删除或则移动至其他分组,再删除！");
  }
  // A dispatched number whose dispatch row goes is free again.
  std::vector<std::string> freed;
  // The bids are read before the DELETE, because afterwards the rows can no longer be found.
  if (t.name == "t_call_umberlist") {
    Statement s(db_.handle(), "SELECT bid FROM t_call_umberlist" + where);
    s.BindAll(params);
    while (s.Step()) freed.push_back(s.Text(0));
  }
  Statement s(db_.handle(), "DELETE FROM " + QuoteName(t.name) + where);
  s.BindAll(params);
  s.Run();
  if (!freed.empty()) {
    // A number's status goes back to '0' only when no dispatch row still holds its bid. Reset lets
    // the same statement be bound and run again for the next bid.
    Statement f(db_.handle(),
                "UPDATE t_numberlist SET status = '0' WHERE agentid = ? AND bid = ? AND NOT EXISTS "
                "(SELECT 1 FROM t_call_umberlist WHERE bid = ?)");
    for (const auto& bid : freed) {
      f.Bind(1, a.agentid).Bind(2, bid).Bind(3, bid);
      f.Run();
      f.Reset();
    }
  }
  tx.Commit();
  return Ok("5003", "删除成功");
}

// The agentid may appear in the fields only if it equals the actor's own; it is then dropped, and
// the session's agentid is always written.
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
  // Columns set by the server: creationtime when the table has it; cgint '0' for operators, with
  // types '1' when none was given; status '0' for numbers.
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

  DatabaseHold lock(*this);
  Transaction tx(db_);
  for (auto& [col, v] : cols) {
    if (!col->ref_table.empty()) v = Canonical(db_, *col, a.agentid, v);
    names.push_back(col->name);
    values.push_back(v);
  }
  // A serial already held by the same merchant refuses the insert with the table's own message.
  if (const SerialRule* rule = SerialOf(t)) {
    std::string serial;
    for (const auto& [col, v] : cols) {
      if (col->name == rule->column) serial = v;
    }
    Statement s(db_.handle(), "SELECT 1 FROM " + QuoteName(t.name) + " WHERE agentid = ? AND " +
                                  QuoteName(rule->column) + " = ? LIMIT 1");
    s.Bind(1, a.agentid).Bind(2, serial);
    if (s.Step()) throw RequestError(rule->refusal);
  }
  // The number serial is reserved only after every other check has passed, just before the INSERT.
  if (t.name == "t_numberlist") {
    names.push_back("serialnumber");
    values.push_back(std::to_string(ReserveNumberSerials(db_, a.agentid, 1)));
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
    if (!e.duplicate()) throw;
    if (operators) throw RequestError("该手机号已被使用");
    // A duplicate is reported for the table it came from: the phone for operators, an
    // already-scheduled group for call plan lists, otherwise kDuplicate.
    if (t.name == "t_callplan_userlist") throw RequestError("该分组已经安排在此任务计划中");
    throw RequestError(kDuplicate);
  }
  tx.Commit();
  return Ok("5004", "添加成功");
}

}  // namespace brenvo::server
