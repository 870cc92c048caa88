/*
 * Reads the client's small query language against a TableDef. Tokenize turns the text into tokens
 * that end in one kEnd. Conditions go through a recursive-descent parser into a tree, with OR
 * binding looser than AND, and AND looser than NOT, parentheses and comparisons. Emit then writes
 * the tree as SQL, with quoted column names and a "?" for each literal, and collects the literals
 * as parameters in the same order. Sorts, field lists, insert values and assignments are read by
 * flat loops over the same tokens. Every refusal throws RequestError with a message for the user.
 */
#include "server/grammar.h"

#include <cctype>
#include <memory>

namespace brenvo::server {
namespace {

// Counts nesting of NOT and parentheses only, since AND and OR chains pass the same depth on.
// Unary fails at depth 65, so 64 levels are allowed.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxParams = 30000;
// Far above any list the client sends; keeps a huge body from being held as tens
// of millions of tokens before the parser gets to refuse it.
constexpr size_t kMaxTokens = 1000000;

enum class Tok { kIdent, kString, kNumber, kOp, kLParen, kRParen, kComma, kStar, kEnd };

struct Token {
  Tok kind;
  std::string text;  // identifier, literal value (unescaped), number or operator
};

bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Compares case-insensitively by upper-casing the token, so `word` must be given in upper case;
// "and" and "And" both match "AND".
bool KeywordIs(const Token& t, std::string_view word) {
  if (t.kind != Tok::kIdent || t.text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(t.text[i])) != word[i]) return false;
  }
  return true;
}

// These words may not be used as column names. COUNT is not among them, and it is recognised only
// in ParseFields.
bool IsKeyword(const Token& t) {
  return KeywordIs(t, "AND") || KeywordIs(t, "OR") || KeywordIs(t, "NOT") || KeywordIs(t, "LIKE") ||
         KeywordIs(t, "ASC") || KeywordIs(t, "DESC");
}

[[noreturn]] void Fail(const std::string& what) { throw RequestError(what); }

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    // The cap is checked before each token, so at most kMaxTokens are held, plus the closing kEnd.
    if (out.size() >= kMaxTokens) Fail("条件过长");
    char c = s[i];
    if (Blank(c)) {
      ++i;
    } else if (IdentStart(c)) {
      size_t b = i;
      while (i < s.size() && IdentChar(s[i])) ++i;
      out.push_back({Tok::kIdent, std::string(s.substr(b, i - b))});
    } else if (c == '"') {
      std::string value;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        char d = s[i++];
        if (d == '\\') {
          if (i >= s.size()) break;
          value.push_back(s[i++]);
        } else if (d == '"') {
          closed = true;
          break;
        } else {
          value.push_back(d);
        }
      }
      if (!closed) Fail("条件中的引号没有闭合");
      out.push_back({Tok::kString, std::move(value)});
    } else if (Digit(c) || (c == '-' && i + 1 < s.size() && Digit(s[i + 1]))) {
      size_t b = i++;
      while (i < s.size() && Digit(s[i])) ++i;
      // A fraction needs a digit after the point.
      if (i + 1 < s.size() && s[i] == '.' && Digit(s[i + 1])) {
        ++i;
        while (i < s.size() && Digit(s[i])) ++i;
      }
      // A number glued to a letter, a digit-free "_" or a point is refused rather than split into
      // two tokens, so "12ab", "1.5.2" and "3." all fail here.
      if (i < s.size() && (IdentChar(s[i]) || s[i] == '.')) Fail("条件中的数字格式错误");
      out.push_back({Tok::kNumber, std::string(s.substr(b, i - b))});
    } else if (c == '=') {
      out.push_back({Tok::kOp, "="});
      ++i;
    } else if (c == '!' && i + 1 < s.size() && s[i + 1] == '=') {
      out.push_back({Tok::kOp, "!="});
      i += 2;
    } else if (c == '<') {
      // "<>" is stored as "!=", so later code sees one operator for both spellings.
      if (i + 1 < s.size() && (s[i + 1] == '=' || s[i + 1] == '>')) {
        out.push_back({Tok::kOp, s[i + 1] == '=' ? "<=" : "!="});
        i += 2;
      } else {
        out.push_back({Tok::kOp, "<"});
        ++i;
      }
    } else if (c == '>') {
      if (i + 1 < s.size() && s[i + 1] == '=') {
        out.push_back({Tok::kOp, ">="});
        i += 2;
      } else {
        out.push_back({Tok::kOp, ">"});
        ++i;
      }
    } else if (c == '(') {
      out.push_back({Tok::kLParen, "("});
      ++i;
    } else if (c == ')') {
      out.push_back({Tok::kRParen, ")"});
      ++i;
    } else if (c == ',') {
      out.push_back({Tok::kComma, ","});
      ++i;
    } else if (c == '*') {
      out.push_back({Tok::kStar, "*"});
      ++i;
    } else {
      Fail("条件中含有不允许的字符");
    }
  }
  // The closing kEnd lets every reader look one token ahead without checking the size. A list
  // holding only kEnd means the text was empty or blank.
  out.push_back({Tok::kEnd, ""});
  return out;
}

// Keywords are refused here, so none of them can name a column.
const ColumnDef& ColumnOf(const Token& t, const TableDef& table) {
  if (t.kind != Tok::kIdent || IsKeyword(t)) Fail("条件格式错误");
  const ColumnDef* col = table.Find(t.text);
  if (!col) Fail("未知的字段: " + t.text);
  return *col;
}

// Condition tree.
struct Operand {
  // EmitOperand chooses between a quoted name and a "?" placeholder by whether this is null.
  const ColumnDef* column = nullptr;  // or a value
  std::string value;
};

// kAnd and kOr nodes hold two or more kids, and kNot holds exactly one. kCompare uses only left,
// op and right.
struct Node {
  enum Kind { kAnd, kOr, kNot, kCompare } kind = kCompare;
  std::vector<std::unique_ptr<Node>> kids;
  Operand left, right;
  std::string op;
};

class ConditionParser {
 public:
  // agentid_ keeps a reference, so the parser must not outlive the string passed in.
  ConditionParser(std::vector<Token> tokens, const TableDef& table, const std::string& agentid)
      : toks_(std::move(tokens)), table_(table), agentid_(agentid) {}

  // The whole token list must be consumed, so "a = 1 b" leaves b and fails.
  std::unique_ptr<Node> Parse() {
    auto node = Or(0);
    if (Peek().kind != Tok::kEnd) Fail("条件格式错误");
    return node;
  }

 private:
  const Token& Peek() const { return toks_[pos_]; }
  const Token& Next() { return toks_[pos_++]; }

  // "a=1 OR b=2 AND c=3" parses as a=1 OR (b=2 AND c=3). A chain of n ORs becomes one node with
  // n+1 kids, not a nested tree.
  std::unique_ptr<Node> Or(int depth) {
    auto first = And(depth);
    if (!KeywordIs(Peek(), "OR")) return first;
    auto node = std::make_unique<Node>();
    node->kind = Node::kOr;
    node->kids.push_back(std::move(first));
    while (KeywordIs(Peek(), "OR")) {
      Next();
      node->kids.push_back(And(depth));
    }
    return node;
  }

  std::unique_ptr<Node> And(int depth) {
    auto first = Unary(depth);
    if (!KeywordIs(Peek(), "AND")) return first;
    auto node = std::make_unique<Node>();
    node->kind = Node::kAnd;
    node->kids.push_back(std::move(first));
    while (KeywordIs(Peek(), "AND")) {
      Next();
      node->kids.push_back(Unary(depth));
    }
    return node;
  }

  std::unique_ptr<Node> Unary(int depth) {
    // Depth rises only through NOT and parentheses.
    if (depth > kMaxDepth) Fail("条件嵌套过深");
    if (KeywordIs(Peek(), "NOT")) {
      Next();
      auto node = std::make_unique<Node>();
      node->kind = Node::kNot;
      node->kids.push_back(Unary(depth + 1));
      return node;
    }
    if (Peek().kind == Tok::kLParen) {
      Next();
      auto inner = Or(depth + 1);
      // Next consumes whatever follows, and only ")" closes the group.
      if (Next().kind != Tok::kRParen) Fail("条件中的括号没有闭合");
      return inner;
    }
    return Compare();
  }

  // A literal or number becomes a bound value. An identifier must be a column of the table that is
  // not masked.
  Operand Value() {
    const Token& t = Next();
    Operand o;
    if (t.kind == Tok::kString || t.kind == Tok::kNumber) {
      o.value = t.text;
    } else {
      o.column = &ColumnOf(t, table_);
      if (o.column->Masked()) Fail("不能按该字段查询: " + o.column->name);
    }
    return o;
  }

  // Each comparison is operand, operator, operand; a bare column or literal with no operator
  // fails.
  std::unique_ptr<Node> Compare() {
    auto node = std::make_unique<Node>();
    node->left = Value();
    const Token& op = Next();
    if (op.kind == Tok::kOp) {
      node->op = op.text;
    } else if (KeywordIs(op, "LIKE")) {
      node->op = "LIKE";
    } else {
      Fail("条件格式错误");
    }
    node->right = Value();
    // The check runs from both sides, so when agentid_ is "5", both agentid = "7" and "7" =
    // agentid are refused. It applies to "=" against a literal; a comparison with another column
    // does not trigger it.
    for (const Operand* side : {&node->left, &node->right}) {
      const Operand* other = side == &node->left ? &node->right : &node->left;
      if (side->column && side->column->name == "agentid" && !other->column && node->op == "=" &&
          other->value != agentid_) {
        Fail("无权访问其他商户的数据");
      }
    }
    return node;
  }

  std::vector<Token> toks_;
  size_t pos_ = 0;
  const TableDef& table_;
  const std::string& agentid_;
};

// Literals never enter the SQL text. Each one becomes "?" and is appended to params, so params
// follow the order of the placeholders in sql.
void EmitOperand(const Operand& o, SqlFragment& out) {
  if (o.column) {
    out.sql += QuoteName(o.column->name);
  } else {
    out.sql += '?';
    out.params.push_back(o.value);
  }
}

void Emit(const Node& n, SqlFragment& out);

// Balanced so that a long chain of ORs stays shallow for SQLite's parser.
void EmitList(const Node& n, size_t lo, size_t hi, SqlFragment& out) {
  // The kids are split in halves: four kids a,b,c,d give ((a OR b) OR (c OR d)), and three give (a
  // OR (b OR c)). Nesting therefore grows with log2 of the count. Needs hi > lo, which holds
  // because And and Or nodes always have at least two kids.
  if (hi - lo == 1) {
    Emit(*n.kids[lo], out);
    return;
  }
  size_t mid = lo + (hi - lo) / 2;
  out.sql += '(';
  EmitList(n, lo, mid, out);
  out.sql += n.kind == Node::kAnd ? " AND " : " OR ";
  EmitList(n, mid, hi, out);
  out.sql += ')';
}

void Emit(const Node& n, SqlFragment& out) {
  switch (n.kind) {
    case Node::kAnd:
    case Node::kOr:
      EmitList(n, 0, n.kids.size(), out);
      break;
    case Node::kNot:
      // NOT and each comparison are parenthesised, so the emitted text keeps the tree's grouping
      // whatever SQLite's own precedence.
      out.sql += "(NOT ";
      Emit(*n.kids[0], out);
      out.sql += ')';
      break;
    case Node::kCompare:
      out.sql += '(';
      EmitOperand(n.left, out);
      out.sql += ' ';
      out.sql += n.op;
      out.sql += ' ';
      EmitOperand(n.right, out);
      out.sql += ')';
      break;
  }
}

// A literal or a number, for value lists.
std::string ValueToken(const Token& t) {
  if (t.kind != Tok::kString && t.kind != Tok::kNumber) Fail("值列表格式错误");
  return t.text;
}

}  // namespace

std::string QuoteName(const std::string& name) { return "\"" + name + "\""; }

SqlFragment ParseCondition(std::string_view text, const TableDef& table, const std::string& agentid) {
  SqlFragment out;
  std::vector<Token> toks = Tokenize(text);
  // Only kEnd means an empty or blank condition, which gives an empty sql and no params.
  if (toks.size() == 1) return out;
  ConditionParser parser(std::move(toks), table, agentid);
  auto tree = parser.Parse();
  Emit(*tree, out);
  // Checked after Emit, once every literal has been counted as a parameter.
  if (out.params.size() > kMaxParams) Fail("条件过长");
  return out;
}

SortOrder ParseSort(std::string_view text, const TableDef& table) {
  std::vector<Token> toks = Tokenize(text);
  SortOrder out;
  std::string& sql = out.sql;
  size_t i = 0;
  if (toks[0].kind == Tok::kEnd) return out;
  while (true) {
    // A trailing comma makes ColumnOf see kEnd and fail.
    const ColumnDef& col = ColumnOf(toks[i++], table);
    if (!sql.empty()) sql += ", ";
    sql += QuoteName(col.name);
    if (KeywordIs(toks[i], "ASC")) {
      sql += " ASC";
      ++i;
    } else if (KeywordIs(toks[i], "DESC")) {
      // Set only while sql holds no comma yet, that is, when the first column carries DESC. "a
      // DESC, b" sets it; "a, b DESC" does not.
      if (sql.find(',') == std::string::npos) out.first_descending = true;
      sql += " DESC";
      ++i;
    }
    if (toks[i].kind == Tok::kEnd) break;
    if (toks[i].kind != Tok::kComma) Fail("排序格式错误");
    ++i;
  }
  return out;
}

FieldList ParseFields(std::string_view text, const TableDef& table) {
  std::vector<Token> toks = Tokenize(text);
  FieldList out;
  // "*" alone is two tokens with kEnd and selects every column in the table's order. "COUNT(*)" is
  // five tokens, matched case-insensitively.
  if (toks.size() == 2 && toks[0].kind == Tok::kStar) {
    for (const auto& c : table.columns) out.columns.push_back(&c);
    return out;
  }
  if (toks.size() == 5 && KeywordIs(toks[0], "COUNT") && toks[1].kind == Tok::kLParen && toks[2].kind == Tok::kStar &&
      toks[3].kind == Tok::kRParen) {
    out.count = true;
    return out;
  }
  // Otherwise the text is a comma-separated column list. A "*" among columns reaches ColumnOf and
  // fails, and repeated columns are kept.
  if (toks[0].kind == Tok::kEnd) Fail("字段列表为空");
  size_t i = 0;
  while (true) {
    out.columns.push_back(&ColumnOf(toks[i++], table));
    if (toks[i].kind == Tok::kEnd) break;
    if (toks[i].kind != Tok::kComma) Fail("字段列表格式错误");
    ++i;
  }
  return out;
}

std::vector<std::pair<const ColumnDef*, std::string>> ParseInsert(std::string_view fields, std::string_view values,
                                                                  const TableDef& table) {
  FieldList cols = ParseFields(fields, table);
  // COUNT(*) and "*" are both refused here, although ParseFields accepts them, so an insert always
  // names its columns.
  if (cols.count || fields.find('*') != std::string_view::npos) Fail("字段列表格式错误");
  std::vector<Token> toks = Tokenize(values);
  std::vector<std::string> vals;
  size_t i = 0;
  if (toks[0].kind == Tok::kEnd) Fail("值列表为空");
  while (true) {
    vals.push_back(ValueToken(toks[i++]));
    if (toks[i].kind == Tok::kEnd) break;
    if (toks[i].kind != Tok::kComma) Fail("值列表格式错误");
    ++i;
  }
  // The counts are compared before duplicates are looked for. A duplicate column is then found by
  // a linear scan of the pairs kept so far.
  if (vals.size() != cols.columns.size()) Fail("字段与值的数量不一致");
  std::vector<std::pair<const ColumnDef*, std::string>> out;
  for (size_t k = 0; k < vals.size(); ++k) {
    for (const auto& [c, v] : out) {
      if (c == cols.columns[k]) Fail("字段重复: " + c->name);
    }
    out.emplace_back(cols.columns[k], std::move(vals[k]));
  }
  return out;
}

std::vector<std::pair<const ColumnDef*, std::string>> ParseAssignments(std::string_view text, const TableDef& table) {
  std::vector<Token> toks = Tokenize(text);
  std::vector<std::pair<const ColumnDef*, std::string>> out;
  if (toks[0].kind == Tok::kEnd) Fail("修改内容为空");
  size_t i = 0;
  while (true) {
    const ColumnDef* col = &ColumnOf(toks[i++], table);
    // Only "=" joins a column to its value; "<>", "<=" and the other operators also arrive as kOp
    // and are refused.
    if (toks[i].kind != Tok::kOp || toks[i].text != "=") Fail("修改内容格式错误");
    ++i;
    // Values are literals or numbers, never columns.
    std::string v = ValueToken(toks[i++]);
    for (const auto& [c, old] : out) {
      if (c == col) Fail("字段重复: " + c->name);
    }
    out.emplace_back(col, std::move(v));
    if (toks[i].kind == Tok::kEnd) break;
    if (toks[i].kind != Tok::kComma) Fail("修改内容格式错误");
    ++i;
  }
  return out;
}

}  // namespace brenvo::server
