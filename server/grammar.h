#pragma once
// The small language of conditions, sorts, field lists and value lists that the
// client sends. Every parse gives SQL text made only of the server's own column
// names, keywords and "?" placeholders, plus the values to bind in order.

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/schema.h"

namespace brenvo::server {

// A request the server refuses; what() is the message for the user.
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SqlFragment {
  std::string sql;                  // empty for an empty condition or sort
  std::vector<std::string> params;  // bound as text, in order
};

// A WHERE fragment: columns of the table, double-quoted literals with backslash
// escapes, numbers, = != <> < <= > >= LIKE, AND, OR, NOT, parentheses.
// A comparison of agentid with a literal other than `agentid` is refused.
SqlFragment ParseCondition(std::string_view text, const TableDef& table, const std::string& agentid);

struct SortOrder {
  std::string sql;  // empty for an empty sort
  bool first_descending = false;
};
// An ORDER BY list: columns with an optional ASC or DESC. Empty text gives an empty sql.
SortOrder ParseSort(std::string_view text, const TableDef& table);

struct FieldList {
  bool count = false;                     // "COUNT(*)"
  std::vector<const ColumnDef*> columns;  // "*" gives every column
};
FieldList ParseFields(std::string_view text, const TableDef& table);

// "col,col,..." of an insert and its "\"v\",\"v\",..." values, one per column.
std::vector<std::pair<const ColumnDef*, std::string>> ParseInsert(std::string_view fields, std::string_view values,
                                                                  const TableDef& table);

// "col=\"v\",col=\"v\",..." of an update.
std::vector<std::pair<const ColumnDef*, std::string>> ParseAssignments(std::string_view text, const TableDef& table);

// The name as it goes into SQL.
std::string QuoteName(const std::string& name);

}  // namespace brenvo::server
