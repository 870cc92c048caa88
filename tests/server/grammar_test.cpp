/*
 * Checks the parsers that turn client texts for conditions, sort orders, field lists, inserts and
 * assignments into SQL for one table. Accepted text becomes SQL with quoted column names and "?"
 * placeholders, and its literals come back as parameters in order. Anything outside the grammar,
 * or outside the table's columns, throws RequestError. ParseCondition also takes the merchant id
 * "7", and a condition that names another agentid is refused.
 */
#include "server/grammar.h"

#include <gtest/gtest.h>

namespace brenvo::server {
namespace {

// Dereferences FindTable's result unchecked, so every table name used below must be one that
// FindTable finds.
const TableDef& T(const char* name) { return *FindTable(name); }

TEST(Condition, CompilesTheClientsConditionsToPlaceholders) {
  // Each row gives the table whose columns are allowed, the client text, the SQL expected and the
  // literals bound to its placeholders in order.
  struct Case {
    const char* table;
    std::string text;
    std::string sql;
    std::vector<std::string> params;
  } cases[] = {
      {"t_agent_operator", "agentid=\"7\" ", "(\"agentid\" = ?)", {"7"}},
      {"t_agent_userlist", "agentid=\"7\"  and rtypeid=\"3\"", "((\"agentid\" = ?) AND (\"rtypeid\" = ?))", {"7", "3"}},
      {"t_agent_userlist",
       "agentid=\"7\" and rtypeid=\"3\" and (names=\"a\" or phone=\"a\")",
       "((\"agentid\" = ?) AND ((\"rtypeid\" = ?) AND ((\"names\" = ?) OR (\"phone\" = ?))))",
       {"7", "3", "a", "a"}},
      {"t_callplan",
       "agentid=\"7\" and (sxtime>=\"2026-01-01 \" and sxtime<=\"2026-01-31 \")",
       "((\"agentid\" = ?) AND ((\"sxtime\" >= ?) AND (\"sxtime\" <= ?)))",
       {"7", "2026-01-01 ", "2026-01-31 "}},
      {"t_agent_userlist",
       "(uid=\"1\" or uid=\"2\")  and  agentid=\"7\"",
       "(((\"uid\" = ?) OR (\"uid\" = ?)) AND (\"agentid\" = ?))",
       {"1", "2", "7"}},
      {"t_numberlist",
       "NOT status <> 0 AND names LIKE \"a\\\"b\\\\\"",
       "((NOT (\"status\" != ?)) AND (\"names\" LIKE ?))",
       {"0", "a\"b\\"}},
      {"t_numberlist", "  ", "", {}},
  };
  // The cases show that "and" chains nest to the right, so a and b and c becomes (a AND (b AND
  // c)). They also show that "<>" becomes "!=", that backslash escapes inside literals are
  // decoded, and that blank text gives empty SQL with no parameters.
  for (const auto& c : cases) {
    SqlFragment f = ParseCondition(c.text, T(c.table), "7");
    EXPECT_EQ(f.sql, c.sql) << c.text;
    EXPECT_EQ(f.params, c.params) << c.text;
  }
}

TEST(Condition, RefusesAnythingOutsideTheGrammar) {
  // Refused here are separators, comments, subqueries, single quotes, open literals, unknown or
  // qualified columns, other merchants, the password column, dangling operators, unbalanced or
  // 200-deep parentheses, and a control byte.
  const std::string attempts[] = {
      "agentid=\"7\"; DROP TABLE t_agent",
      "agentid=\"7\" or 1=1 --",
      "agentid=\"7\" /* x */",
      "agentid=\"7\" and bid in (select bid from t_numberlist)",
      "agentid=\"7\" and (select 1)=1",
      "agentid='7'",
      "agentid=\"7",                     // literal never closed
      "agentid=\"7\\\"",                 // escaped quote leaves it open
      "agentid=\"7\" and nosuch=\"1\"",  // unknown column
      "agentid=\"7\" and t_agent.agentid=\"7\"",
      "agentid=\"7\" and sqlite_master=\"1\"",
      "agentid=\"8\"",  // another merchant
      "agentid=\"7\" or agentid=\"8\"",
      "password=\"x\"",  // hashes are not searchable
      "agentid=\"7\" and",
      "agentid=\"7\" and status=",
      "agentid==\"7\"",
      "agentid=\"7\" union select 1",
      "agentid=\"7\")",
      "((agentid=\"7\")",
      "agentid=\"7\" and bid=1x",
      "agentid=\"7\" || \"a\"",
      std::string(200, '(') + "agentid=\"7\"" + std::string(200, ')'),
      "agentid=\"7\"\x01",
  };
  for (const auto& text : attempts) {
    EXPECT_THROW(ParseCondition(text, T("t_numberlist"), "7"), RequestError) << text;
  }
}

TEST(Condition, LongOrChainsStayShallow) {
  std::string text = "agentid=\"7\" and (";
  // Builds 4000 uid terms joined by "or", plus the agentid term, which gives the 4001 parameters
  // checked below.
  for (int i = 0; i < 4000; ++i) text += (i ? " or uid=\"" : "uid=\"") + std::to_string(i) + "\"";
  text += ")";
  SqlFragment f = ParseCondition(text, T("t_agent_userlist"), "7");
  EXPECT_EQ(f.params.size(), 4001u);
  // Tracks the deepest parenthesis nesting in the SQL. Right-nesting one level per term, as the
  // "and" cases do, would go past 4000; the result must stay under 20.
  int depth = 0, deepest = 0;
  for (char c : f.sql) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    deepest = std::max(deepest, depth);
  }
  EXPECT_LT(deepest, 20);
}

TEST(Condition, HugeTextsAreRefusedAsTooLong) {
  const std::string commas(3000000, ',');
  const std::string columns = [] {
    std::string s = "bid";
    while (s.size() < 6000000) s += ",bid";
    return s;
  }();
  // Returns the RequestError text, or "accepted" when the parse does not throw. All four parsers
  // must give the same message "条件过长" on texts of millions of bytes.
  auto message = [](auto parse) {
    try {
      parse();
    } catch (const RequestError& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  const TableDef& t = T("t_numberlist");
  EXPECT_EQ(message([&] { ParseCondition(commas, t, "7"); }), "条件过长");
  EXPECT_EQ(message([&] { ParseSort(commas, t); }), "条件过长");
  EXPECT_EQ(message([&] { ParseFields(columns, t); }), "条件过长");
  EXPECT_EQ(message([&] { ParseInsert("bid", commas, t); }), "条件过长");
}

TEST(SortAndFields, AcceptColumnsOnly) {
  // The direction keyword is matched in any case and written back as ASC or DESC. first_descending
  // follows only the first key.
  EXPECT_EQ(ParseSort("creationtime Desc", T("t_numberType")).sql, "\"creationtime\" DESC");
  EXPECT_TRUE(ParseSort("creationtime Desc", T("t_numberType")).first_descending);
  EXPECT_EQ(ParseSort("creationtime ASC, tid desc", T("t_numberType")).sql, "\"creationtime\" ASC, \"tid\" DESC");
  EXPECT_FALSE(ParseSort("creationtime ASC, tid desc", T("t_numberType")).first_descending);
  EXPECT_EQ(ParseSort("", T("t_numberType")).sql, "");
  for (const char* bad : {"creationtime; DROP", "random()", "1", "creationtime DESC DESC", "nosuch", "tid,"}) {
    EXPECT_THROW(ParseSort(bad, T("t_numberType")), RequestError) << bad;
  }
  // COUNT(*) sets count, and "*" expands to every column of the table; empty text, other
  // functions, and "*" mixed with columns are refused.
  EXPECT_TRUE(ParseFields("COUNT(*)", T("t_numberlist")).count);
  EXPECT_EQ(ParseFields("*", T("t_numberlist")).columns.size(), T("t_numberlist").columns.size());
  EXPECT_EQ(ParseFields("bid, phone", T("t_numberlist")).columns.size(), 2u);
  for (const char* bad : {"", "COUNT(bid)", "bid,(select 1)", "sqlite_version()", "*,bid", "bid phone"}) {
    EXPECT_THROW(ParseFields(bad, T("t_numberlist")), RequestError) << bad;
  }
}

TEST(ValueLists, PairColumnsWithLiterals) {
  // The fields are paired with the literals in order. The comma and the escaped quote inside the
  // third literal split nothing, so names gets a,"b.
  auto ins = ParseInsert("serialnumber,agentid,names", "\"17\",\"7\",\"a,\\\"b\"", T("t_numberType"));
  ASSERT_EQ(ins.size(), 3u);
  EXPECT_EQ(ins[2].first->name, "names");
  EXPECT_EQ(ins[2].second, "a,\"b");
  auto set = ParseAssignments("names=\"x\",phone=\"1\"", T("t_agent_operator"));
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[1].first->name, "phone");

  struct Bad {
    const char *fields, *values;
  } bad_inserts[] = {
      {"names", "\"a\",\"b\""},           // more values than fields
      {"names,names", "\"a\",\"b\""},     // a column twice
      {"names", "names"},                 // a column is not a value
      {"names", "\"a\"); DROP TABLE t"},  // trailing text
      {"*", "\"a\""},
      {"", ""},
  };
  // Each bad pair must throw, whether for a count mismatch, a repeated column, a bare word as a
  // value, trailing text, "*" as a field, or empty input.
  for (const auto& b : bad_inserts) {
    EXPECT_THROW(ParseInsert(b.fields, b.values, T("t_numberType")), RequestError) << b.fields << " " << b.values;
  }
  // Assignments are refused when empty, when a value is missing or is a column, when a where
  // clause follows, or when a column repeats.
  for (const char* bad : {"", "names", "names=", "names=\"a\" where 1=1", "names=phone", "names=\"a\",names=\"b\""}) {
    EXPECT_THROW(ParseAssignments(bad, T("t_agent_operator")), RequestError) << bad;
  }
}

}  // namespace
}  // namespace brenvo::server
