// The condition, sort, field and value grammar: whatever it accepts must be SQL
// that SQLite prepares against the real schema with exactly one placeholder per value.
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/grammar.h"
#include "server/schema.h"

namespace {

// Opens one in-memory database on the first call and runs every schema statement into it; later
// calls reuse that database.
sqlite3* SchemaDb() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    for (const auto& s : brenvo::server::SchemaStatements()) sqlite3_exec(d, s.c_str(), nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// Aborts unless the SQL prepares against the schema and has exactly params placeholders.
void MustPrepare(const std::string& sql, size_t params) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(SchemaDb(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) std::abort();
  if (static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) != params) std::abort();
  sqlite3_finalize(stmt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brenvo::server;
  if (size < 1) return 0;
  const auto& tables = AllTables();
  // The first byte picks the table, modulo the table count; the remaining bytes are the text given
  // to every parser.
  const TableDef& t = tables[data[0] % tables.size()];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Every query is limited to one merchant through this placeholder, which is why each expected
  // count adds one.
  const std::string from = " FROM " + QuoteName(t.name) + " WHERE \"agentid\" = ?";
  try {
    // A RequestError from any parser is an allowed refusal; only SQL that is accepted and then
    // fails aborts.
    SqlFragment f = ParseCondition(text, t, "10001");
    MustPrepare("SELECT COUNT(*)" + from + (f.sql.empty() ? "" : " AND " + f.sql), f.params.size() + 1);
  } catch (const RequestError&) {
  }
  try {
    std::string sort = ParseSort(text, t).sql;
    if (!sort.empty()) MustPrepare("SELECT *" + from + " ORDER BY " + sort, 1);
  } catch (const RequestError&) {
  }
  try {
    FieldList fields = ParseFields(text, t);
    for (const ColumnDef* c : fields.columns) MustPrepare("SELECT " + QuoteName(c->name) + from, 1);
  } catch (const RequestError&) {
  }
  // The text before the first '|' is the insert's field list and the text after it the values; an
  // accepted insert must give at least one pair.
  size_t cut = text.find('|');
  if (cut != std::string::npos) {
    try {
      auto pairs = ParseInsert(text.substr(0, cut), text.substr(cut + 1), t);
      if (pairs.empty()) std::abort();
    } catch (const RequestError&) {
    }
  }
  try {
    auto sets = ParseAssignments(text, t);
    std::string sql = "UPDATE " + QuoteName(t.name) + " SET ";
    for (size_t i = 0; i < sets.size(); ++i) sql += (i ? ", " : "") + QuoteName(sets[i].first->name) + " = ?";
    // Views get no UPDATE, so the statement is prepared only for tables.
    if (!t.view) MustPrepare(sql + " WHERE \"agentid\" = ?", sets.size() + 1);
  } catch (const RequestError&) {
  }
  return 0;
}
