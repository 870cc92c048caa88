/*
 * Describes the server's tables and views twice: as TableDef records saying which columns a
 * request may insert or assign, which read back masked, which must name a row of another table,
 * and who may insert, update or remove; and as the SQL statements that create them. Both are built
 * on first use and kept in function-local statics. ForeignDatabaseReason checks an opened file
 * against the objects and columns that those statements make in a fresh in-memory database, so
 * another program's file is refused while an earlier server's file, lacking only the added column,
 * is still taken.
 */
#include "server/schema.h"

#include <map>
#include <set>

#include "platform/text/ascii.h"
#include "server/db.h"

namespace brenvo::server {
namespace {

using plat::text::SameAsciiName;

// Columns that a request may give in an insert and also change later by an update.
constexpr unsigned kIA = kInsert | kAssign;

// With flags left at 0, a request may neither insert nor assign the column, and an empty ref_table
// means no written value is checked against another table.
ColumnDef Col(std::string name, unsigned flags = 0, std::string ref_table = {}, std::string ref_key = {}) {
  return ColumnDef{std::move(name), flags, std::move(ref_table), std::move(ref_key)};
}

// Entries marked as views give only their columns and default order, so their three rights stay
// kNone and no generic request writes them; each table entry's order names its integer key, or
// rowid where it has none.
std::vector<TableDef> MakeTables() {
  std::vector<TableDef> t;
  // No right is granted here, so the merchants' table is never written through the generic
  // requests.
  t.push_back({"t_agent",
               false,
               {Col("agentid"), Col("names"), Col("address"), Col("tel"), Col("creditnumber"), Col("creationtime"),
                Col("status")},
               {"agentid"},
               Right::kNone,
               Right::kNone,
               Right::kNone});
  // Every write to operators needs a super administrator; the password column may be inserted and
  // assigned but is stored hashed and read as empty.
  t.push_back(
      {"t_agent_operator",
       false,
       {Col("lid", kIntKey), Col("agentid", kInsert), Col("userkey", kInsert), Col("types", kIA), Col("names", kIA),
        Col("phone", kIA), Col("password", kIA | kPassword), Col("cgint"), Col("logintime"), Col("creationtime")},
       {"lid"},
       Right::kSuper,
       Right::kSuper,
       Right::kSuper});
  t.push_back(
      {"t_agent_userlist_type",
       false,
       {Col("hid", kIntKey), Col("serialnumber", kIA), Col("agentid", kInsert), Col("names", kIA), Col("creationtime")},
       {"hid"},
       Right::kAny,
       Right::kAny,
       Right::kSuper});
  // A written rtypeid must equal the hid of a group of the same merchant in t_agent_userlist_type.
  t.push_back({"t_agent_userlist",
               false,
               {Col("uid", kIntKey), Col("agentid", kInsert), Col("rtypeid", kIA, "t_agent_userlist_type", "hid"),
                Col("phone", kIA), Col("password", kIA | kPassword), Col("sex", kIA), Col("idcard", kIA),
                Col("names", kIA), Col("uskey", kIA | kSecret), Col("status", kIA), Col("creationtime")},
               {"uid"},
               Right::kAny,
               Right::kAny,
               Right::kSuper});
  t.push_back(
      {"t_numberType",
       false,
       {Col("tid", kIntKey), Col("serialnumber", kIA), Col("agentid", kInsert), Col("names", kIA), Col("creationtime")},
       {"tid"},
       Right::kAny,
       Right::kAny,
       Right::kSuper});
  t.push_back({"t_numberlist",
               false,
               {Col("bid", kIntKey), Col("agentid", kInsert), Col("tid", kIA, "t_numberType", "tid"),
                Col("serialnumber"), Col("phone", kIA), Col("names", kIA), Col("status"), Col("creationtime")},
               {"bid"},
               Right::kAny,
               Right::kAny,
               Right::kSuper});
  t.push_back({"t_callplan",
               false,
               {Col("kid", kIntKey), Col("callserialnumber", kInsert), Col("agentid", kInsert), Col("names", kIA),
                Col("ts", kIA), Col("sxtime", kIA), Col("creationtime")},
               {"kid"},
               Right::kAny,
               Right::kAny,
               Right::kSuper});
  // No column is assignable and update is kNone: a plan's link to a group is only added or
  // removed, and both its kid and hid must name rows of that merchant.
  t.push_back({"t_callplan_userlist",
               false,
               {Col("oid", kIntKey), Col("agentid", kInsert), Col("kid", kInsert, "t_callplan", "kid"),
                Col("hid", kInsert, "t_agent_userlist_type", "hid"), Col("creationtime")},
               {"oid"},
               Right::kAny,
               Right::kNone,
               Right::kAny});
  // Inserts are refused to requests, and any operator may change only status, calltime and
  // calldatetime.
  t.push_back({"t_call_umberlist",
               false,
               {Col("rid", kIntKey), Col("agentid"), Col("user_uid"), Col("plan_hid"), Col("bid"), Col("tid"),
                Col("names"), Col("phone"), Col("status", kAssign), Col("calltime", kAssign),
                Col("calldatetime", kAssign), Col("creationtime")},
               {"rid"},
               Right::kNone,
               Right::kAny,
               Right::kSuper});
  // With no integer key declared, rows are ordered by SQLite's implicit rowid.
  t.push_back({"t_message",
               false,
               {Col("snaid", kInsert), Col("agentid", kInsert), Col("bt", kIA), Col("nr", kIA), Col("fabuzhe", kInsert),
                Col("creationtime")},
               {"rowid"},
               Right::kAny,
               Right::kAny,
               Right::kAny});
  t.push_back({"t_message_send_userlist",
               false,
               {Col("agentid", kInsert), Col("snaid", kInsert, "t_message", "snaid"),
                Col("uid", kInsert, "t_agent_userlist", "uid")},
               {"rowid"},
               Right::kAny,
               Right::kNone,
               Right::kAny});
  // Shared by two views because renyuan selects exactly the columns of callplanlist_vi.
  std::vector<ColumnDef> link_staff = {Col("oid"),   Col("agentid"), Col("kid"),    Col("hid"),
                                       Col("names"), Col("uid"),     Col("renming")};
  // One link yields a row per staff member of its group, so uid is needed after oid to give a
  // total order.
  t.push_back({"callplanlist_vi", true, link_staff, {"oid", "uid"}});
  t.push_back({"renyuan", true, link_staff, {"oid", "uid"}});
  t.push_back({"t_callplan_userlistvi",
               true,
               {Col("oid"), Col("agentid"), Col("kid"), Col("hid"), Col("names"), Col("creationtime")},
               {"oid"}});
  // A staff member appears once per plan linked to their group, hence the pair uid, kid as the
  // order.
  t.push_back({"renyuanjihuabiao",
               true,
               {Col("agentid"), Col("uid"), Col("renming"), Col("kid"), Col("names"), Col("sxtime"), Col("ts")},
               {"uid", "kid"}});
  t.push_back({"tj_renwujihua",
               true,
               {Col("rid"), Col("agentid"), Col("user_uid"), Col("plan_hid"), Col("kid"), Col("bid"), Col("tid"),
                Col("names"), Col("phone"), Col("status"), Col("calltime"), Col("calldatetime"), Col("creationtime")},
               {"rid"}});
  return t;
}

// The statements below name the columns of MakeTables(); keep them in step. Integer
// keys are AUTOINCREMENT so that the id of a deleted row never comes back: sessions,
// dispatched numbers and plan links refer to rows by id.
std::vector<std::string> MakeSchema() {
  // Tables come before the indexes on them and each view after what it selects from, renyuan after
  // callplanlist_vi; IF NOT EXISTS lets every start run all of them again. The index on
  // t_numberlist(agentid, serialnumber) is kept out of this list in NumberSerialIndexStatement.
  // The two brenvo_ tables have no TableDef, so FindTable returns nullptr for them.
  return {
      R"(CREATE TABLE IF NOT EXISTS t_agent (agentid TEXT NOT NULL UNIQUE, names TEXT NOT NULL DEFAULT '',
        address TEXT NOT NULL DEFAULT '', tel TEXT NOT NULL DEFAULT '', creditnumber TEXT NOT NULL DEFAULT '',
        creationtime TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '0'))",
      R"(CREATE TABLE IF NOT EXISTS t_agent_operator (lid INTEGER PRIMARY KEY AUTOINCREMENT, agentid TEXT NOT NULL,
        userkey TEXT NOT NULL DEFAULT '', types TEXT NOT NULL DEFAULT '1', names TEXT NOT NULL DEFAULT '',
        phone TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '', cgint TEXT NOT NULL DEFAULT '0',
        logintime TEXT NOT NULL DEFAULT '', creationtime TEXT NOT NULL DEFAULT ''))",
      "CREATE UNIQUE INDEX IF NOT EXISTS i_operator_phone ON t_agent_operator(phone)",
      R"(CREATE TABLE IF NOT EXISTS t_agent_userlist_type (hid INTEGER PRIMARY KEY AUTOINCREMENT,
        serialnumber TEXT NOT NULL DEFAULT '', agentid TEXT NOT NULL, names TEXT NOT NULL DEFAULT '',
        creationtime TEXT NOT NULL DEFAULT ''))",
      R"(CREATE TABLE IF NOT EXISTS t_agent_userlist (uid INTEGER PRIMARY KEY AUTOINCREMENT, agentid TEXT NOT NULL,
        rtypeid TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '',
        sex TEXT NOT NULL DEFAULT '0', idcard TEXT NOT NULL DEFAULT '', names TEXT NOT NULL DEFAULT '',
        uskey TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '0', creationtime TEXT NOT NULL DEFAULT ''))",
      "CREATE INDEX IF NOT EXISTS i_staff_group ON t_agent_userlist(agentid, rtypeid)",
      R"(CREATE TABLE IF NOT EXISTS t_numberType (tid INTEGER PRIMARY KEY AUTOINCREMENT,
        serialnumber TEXT NOT NULL DEFAULT '', agentid TEXT NOT NULL, names TEXT NOT NULL DEFAULT '',
        creationtime TEXT NOT NULL DEFAULT ''))",
      R"(CREATE TABLE IF NOT EXISTS t_numberlist (bid INTEGER PRIMARY KEY AUTOINCREMENT, agentid TEXT NOT NULL,
        tid TEXT NOT NULL DEFAULT '', serialnumber TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '',
        names TEXT NOT NULL DEFAULT '',
        status TEXT NOT NULL DEFAULT '0', creationtime TEXT NOT NULL DEFAULT ''))",
      "CREATE INDEX IF NOT EXISTS i_number_category ON t_numberlist(agentid, tid, status)",
      "CREATE INDEX IF NOT EXISTS i_number_page ON t_numberlist(agentid, tid, creationtime)",
      R"(CREATE TABLE IF NOT EXISTS t_callplan (kid INTEGER PRIMARY KEY AUTOINCREMENT,
        callserialnumber TEXT NOT NULL DEFAULT '', agentid TEXT NOT NULL, names TEXT NOT NULL DEFAULT '',
        ts TEXT NOT NULL DEFAULT '', sxtime TEXT NOT NULL DEFAULT '', creationtime TEXT NOT NULL DEFAULT ''))",
      R"(CREATE TABLE IF NOT EXISTS t_callplan_userlist (oid INTEGER PRIMARY KEY AUTOINCREMENT, agentid TEXT NOT NULL,
        kid TEXT NOT NULL DEFAULT '', hid TEXT NOT NULL DEFAULT '', creationtime TEXT NOT NULL DEFAULT ''))",
      "CREATE UNIQUE INDEX IF NOT EXISTS i_plan_group ON t_callplan_userlist(agentid, kid, hid)",
      R"(CREATE TABLE IF NOT EXISTS t_call_umberlist (rid INTEGER PRIMARY KEY AUTOINCREMENT, agentid TEXT NOT NULL,
        user_uid TEXT NOT NULL DEFAULT '', plan_hid TEXT NOT NULL DEFAULT '', bid TEXT NOT NULL DEFAULT '',
        tid TEXT NOT NULL DEFAULT '', names TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '',
        status TEXT NOT NULL DEFAULT '0', calltime TEXT NOT NULL DEFAULT '', calldatetime TEXT NOT NULL DEFAULT '',
        creationtime TEXT NOT NULL DEFAULT ''))",
      "CREATE INDEX IF NOT EXISTS i_dispatched_staff ON t_call_umberlist(agentid, user_uid, plan_hid)",
      "CREATE INDEX IF NOT EXISTS i_dispatched_number ON t_call_umberlist(bid)",
      R"(CREATE TABLE IF NOT EXISTS t_message (snaid TEXT NOT NULL DEFAULT '', agentid TEXT NOT NULL,
        bt TEXT NOT NULL DEFAULT '', nr TEXT NOT NULL DEFAULT '', fabuzhe TEXT NOT NULL DEFAULT '',
        creationtime TEXT NOT NULL DEFAULT ''))",
      R"(CREATE TABLE IF NOT EXISTS t_message_send_userlist (agentid TEXT NOT NULL, snaid TEXT NOT NULL DEFAULT '',
        uid TEXT NOT NULL DEFAULT ''))",
      // The server's own bookkeeping, out of reach of the table requests.
      R"(CREATE TABLE IF NOT EXISTS brenvo_counters (agentid TEXT NOT NULL, name TEXT NOT NULL,
        value INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (agentid, name)))",
      R"(CREATE TABLE IF NOT EXISTS brenvo_imports (filekey TEXT PRIMARY KEY, agentid TEXT NOT NULL,
        tid TEXT NOT NULL DEFAULT '', total INTEGER NOT NULL DEFAULT 0, done INTEGER NOT NULL DEFAULT 0,
        stored INTEGER NOT NULL DEFAULT 0, state TEXT NOT NULL DEFAULT 'running', msg TEXT NOT NULL DEFAULT '',
        updated TEXT NOT NULL DEFAULT ''))",
      R"(CREATE VIEW IF NOT EXISTS callplanlist_vi AS SELECT l.oid AS oid, l.agentid AS agentid, l.kid AS kid,
        l.hid AS hid, g.names AS names, u.uid AS uid, u.names AS renming FROM t_callplan_userlist l
        JOIN t_agent_userlist_type g ON g.hid = l.hid AND g.agentid = l.agentid
        JOIN t_agent_userlist u ON u.rtypeid = l.hid AND u.agentid = l.agentid)",
      R"(CREATE VIEW IF NOT EXISTS renyuan AS SELECT oid, agentid, kid, hid, names, uid, renming
        FROM callplanlist_vi)",
      R"(CREATE VIEW IF NOT EXISTS t_callplan_userlistvi AS SELECT l.oid AS oid, l.agentid AS agentid,
        l.kid AS kid, l.hid AS hid, COALESCE(g.names, '') AS names, l.creationtime AS creationtime
        FROM t_callplan_userlist l LEFT JOIN t_agent_userlist_type g ON g.hid = l.hid AND g.agentid = l.agentid)",
      R"(CREATE VIEW IF NOT EXISTS renyuanjihuabiao AS SELECT u.agentid AS agentid, u.uid AS uid,
        u.names AS renming, p.kid AS kid, p.names AS names, p.sxtime AS sxtime, p.ts AS ts
        FROM t_agent_userlist u JOIN t_callplan_userlist l ON l.hid = u.rtypeid AND l.agentid = u.agentid
        JOIN t_callplan p ON p.kid = l.kid AND p.agentid = l.agentid)",
      R"(CREATE VIEW IF NOT EXISTS tj_renwujihua AS SELECT rid, agentid, user_uid, plan_hid, plan_hid AS kid,
        bid, tid, names, phone, status, calltime, calldatetime, creationtime FROM t_call_umberlist)",
  };
}

// SQLite's names are ASCII case-insensitive.
std::string Lower(std::string text) {
  // Only A to Z change; other bytes, including those of multibyte text, stay as they are, so
  // "T_NumberType" becomes "t_numbertype".
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Columns an upgrade adds to the tables of databases earlier servers made.
const std::set<std::pair<std::string, std::string>>& AddedColumns() {
  // Pairs are lower case because they are matched against names that went through Lower; a listed
  // column may be missing from an existing table without the file being refused.
  static const std::set<std::pair<std::string, std::string>> added = {{"t_numberlist", "serialnumber"}};
  return added;
}

// One entry of sqlite_schema, with type and tbl_name kept and the name used as the map key.
struct SchemaObject {
  std::string type;   // "table", "view", "index" or "trigger"
  std::string table;  // what an index is on
};

// The objects of the database on `db` by their names (lower case), SQLite's own aside.
std::map<std::string, SchemaObject> ObjectsOf(Database& db) {
  std::map<std::string, SchemaObject> objects;
  // Names starting with "sqlite_" in any case are SQLite's own, such as sqlite_sequence that
  // AUTOINCREMENT creates, and are left out so they are never compared; names and tables are
  // lowered for case-insensitive matching.
  Statement s(db.handle(),
              "SELECT name, type, tbl_name FROM sqlite_schema WHERE lower(substr(name, 1, 7)) <> 'sqlite_'");
  while (s.Step()) objects[Lower(s.Text(0))] = {s.Text(1), Lower(s.Text(2))};
  return objects;
}

std::set<std::string> ColumnsOf(Database& db, const std::string& table) {
  std::set<std::string> columns;
  // The table name is bound rather than pasted in, so no quoting is needed; names come back
  // lowered into a set, without their order.
  Statement s(db.handle(), "SELECT name FROM pragma_table_info(?)");
  s.Bind(1, table);
  while (s.Step()) columns.insert(Lower(s.Text(0)));
  return columns;
}

// What the server makes, read from a database in memory made by its statements.
struct ServerSchema {
  std::map<std::string, SchemaObject> objects;
  std::map<std::string, std::set<std::string>> columns;  // of each table
};

const ServerSchema& OwnSchema() {
  // Built once, on the first call, from the same statements the server runs plus the serial index,
  // so i_number_serial is known as an index on t_numberlist and every AUTOINCREMENT table's column
  // set is recorded.
  static const ServerSchema schema = [] {
    ServerSchema made;
    Database db(":memory:");
    for (const auto& s : SchemaStatements()) db.Exec(s);
    db.Exec(NumberSerialIndexStatement());
    made.objects = ObjectsOf(db);
    for (const auto& [name, object] : made.objects) {
      if (object.type == "table") made.columns[name] = ColumnsOf(db, name);
    }
    return made;
  }();
  return schema;
}

// "index" yields "an index"; every other type takes "a", as in "a table".
std::string WithArticle(const std::string& type) { return (type == "index" ? "an " : "a ") + type; }

}  // namespace

const std::string& NumberSerialIndexStatement() {
  static const std::string statement =
      "CREATE INDEX IF NOT EXISTS i_number_serial ON t_numberlist(agentid, serialnumber)";
  return statement;
}

// Checks run in this order: the application id, then the type of each same-named object and the
// table of each index, then the columns of each table the server makes, and last the tables that
// must exist; the first mismatch found is returned.
std::string ForeignDatabaseReason(Database& db) {
  {
    Statement id(db.handle(), "PRAGMA application_id");
    const int64_t application = id.Step() ? id.Int(0) : 0;
    if (application == kApplicationId) return {};
    // Any stamp other than the server's makes the file foreign, reported in decimal.
    if (application != 0) return "its application id is " + std::to_string(application);
  }
  const std::map<std::string, SchemaObject> found = ObjectsOf(db);
  // A file with no objects besides SQLite's own and no stamp is a new database the server may
  // fill.
  if (found.empty()) return {};
  const ServerSchema& own = OwnSchema();
  for (const auto& [name, object] : found) {
    auto it = own.objects.find(name);
    if (it == own.objects.end()) continue;  // the owner's own
    if (object.type != it->second.type) {
      // For example "its renyuan is a table, not a view".
      return "its " + name + " is " + WithArticle(object.type) + ", not " + WithArticle(it->second.type);
    }
    if (object.type == "index" && object.table != it->second.table) {
      return "its index " + name + " is on " + object.table + ", not on " + it->second.table;
    }
  }
  // Only tables present in the file are compared: a column the server does not make refuses it,
  // and a missing one does so unless AddedColumns lists it.
  for (const auto& [table, columns] : own.columns) {
    if (!found.count(table)) continue;
    const std::set<std::string> has = ColumnsOf(db, table);
    for (const auto& column : has) {
      if (!columns.count(column)) return "its table " + table + " has a column " + column + " the server does not make";
    }
    for (const auto& column : columns) {
      if (!has.count(column) && !AddedColumns().count({table, column})) {
        return "its table " + table + " has no column " + column;
      }
    }
  }
  // Names are lowered to match the keys of found, so "t_numberType" is looked up as
  // "t_numbertype"; views are not required to be present.
  for (const auto& t : AllTables()) {
    if (!t.view && !found.count(Lower(t.name))) return "it has no table " + t.name;
  }
  return {};
}

// Linear scan in declaration order, returning the first column whose name matches ignoring ASCII
// case.
const ColumnDef* TableDef::Find(std::string_view column) const {
  for (const auto& c : columns) {
    if (SameAsciiName(c.name, column)) return &c;
  }
  return nullptr;
}

const std::vector<TableDef>& AllTables() {
  // Built on the first call; the returned reference and the pointers FindTable and Find hand out
  // stay valid for the rest of the program.
  static const std::vector<TableDef> tables = MakeTables();
  return tables;
}

// Unlike Find, this compares exactly, so "T_AGENT" returns nullptr while "t_agent" finds the first
// entry.
const TableDef* FindTable(std::string_view name) {
  for (const auto& t : AllTables()) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

const std::vector<std::string>& SchemaStatements() {
  // Built on the first call and shared by the server's startup and by OwnSchema's in-memory copy.
  static const std::vector<std::string> statements = MakeSchema();
  return statements;
}

}  // namespace brenvo::server
