#pragma once
// The tables and views the server keeps, and what a request may do with each.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo::server {

class Database;

enum ColumnFlag : unsigned {
  kIntKey = 1u << 0,    // INTEGER PRIMARY KEY, assigned by the database and never reused
  kPassword = 1u << 1,  // stored as a salted hash, read as empty text
  kSecret = 1u << 2,    // read as empty text
  kInsert = 1u << 3,    // may be given in an insert
  kAssign = 1u << 4,    // may be changed by an update
};

struct ColumnDef {
  std::string name;
  unsigned flags = 0;
  // When set, a written value must name a row of the same merchant in ref_table
  // whose ref_key equals it.
  std::string ref_table;
  std::string ref_key;

  bool Has(ColumnFlag f) const { return (flags & f) != 0; }
  bool Masked() const { return (flags & (kPassword | kSecret)) != 0; }
};

enum class Right {
  kNone,   // nobody through the generic requests
  kAny,    // every operator of the merchant
  kSuper,  // super administrators only
};

struct TableDef {
  std::string name;
  bool view = false;
  std::vector<ColumnDef> columns;
  std::vector<std::string> order;  // default order, also the tie-break of a sort
  Right insert = Right::kNone;
  Right update = Right::kNone;
  Right remove = Right::kNone;

  const ColumnDef* Find(std::string_view column) const;  // ASCII case-insensitive
};

// nullptr for a name that is not a table or view of the server (exact match).
const TableDef* FindTable(std::string_view name);
const std::vector<TableDef>& AllTables();

// Statements that create every table, index and view when missing.
const std::vector<std::string>& SchemaStatements();
// The index of the numbers' serials, made once t_numberlist has its serialnumber
// column (which databases of the first servers lack until their upgrade).
const std::string& NumberSerialIndexStatement();

// What the server stamps on its database files: PRAGMA application_id ("BRNV").
inline constexpr int32_t kApplicationId = 0x42524E56;

// Why the database open on `db` is another program's, or "" when it is the
// server's to use: empty (no object of its own, no application id), stamped with
// kApplicationId, or made by an earlier server, which stamped nothing. Such a
// file has every table of AllTables() with the server's columns (the numbers'
// serials may be missing) and, among its other tables, views and indexes, none
// that bears a name of the server's but is something else (a table where the
// server keeps a view, an index of another table, a table with other columns).
// Objects of other names are the owner's and do not count. Only reads.
std::string ForeignDatabaseReason(Database& db);

}  // namespace brenvo::server
