/*
 * Helpers shared by the request handlers. They give local time as text, build the compact JSON
 * replies (`{type:{code,msg}}` through Body, Wrap and Ok), and let RowsReply stream a long row
 * list straight into one string between a head and a tail fixed once. They read form arguments,
 * turning a missing or malformed one into a RequestError whose text becomes the refusal's msg.
 * They check rights and that a referenced row belongs to the agent, and reserve consecutive number
 * serials per agent in brenvo_counters.
 */
#include "server/service_common.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <ostream>
#include <stdexcept>
#include <streambuf>

namespace brenvo::server {

// Local time as "YYYY-MM-DD HH:MM:SS"; TodayText keeps its first 10 characters, the date.
std::string NowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string TodayText() { return NowText().substr(0, 10); }

namespace {

// Compact, with UTF-8 written as it is.
Json::StreamWriterBuilder ReplyWriter() {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  b["emitUTF8"] = true;
  return b;
}

}  // namespace

std::string WriteJson(const Json::Value& v) { return Json::writeString(ReplyWriter(), v); }

TrimAfterLargeReply::~TrimAfterLargeReply() {
#ifdef __GLIBC__
  // Only under glibc: hands heap freed by a large reply back to the system; elsewhere this does
  // nothing.
  if (large_) malloc_trim(0);
#endif
}

struct RowsReply::Output {
  // Appends every character written to a string.
  class Sink : public std::streambuf {
   public:
    explicit Sink(std::string& out) : out_(out) {}

   protected:
    // The stream has no buffer, so every character written reaches overflow or xsputn; eof is not
    // appended, and returning not_eof means a write never fails.
    int_type overflow(int_type c) override {
      if (!traits_type::eq_int_type(c, traits_type::eof())) out_.push_back(traits_type::to_char_type(c));
      return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      out_.append(s, static_cast<size_t>(n));
      return n;
    }

   private:
    std::string& out_;
  };

  explicit Output(std::string& out) : sink(out), stream(&sink) {}
  Sink sink;
  std::ostream stream;
};

// For root {"a":{"rows":[]}} and path {"a","rows"}, none is {"a":{"rows":[]}} and with_one is
// {"a":{"rows":[0]}}. They first differ at none's ']', so out_ starts as {"a":{"rows":[ and tail_
// is ]}}. A path to a non-array writes something other than "[]" there and is refused.
RowsReply::RowsReply(const Json::Value& root, const std::vector<std::string>& path, size_t expected_rows)
    : writer_(ReplyWriter().newStreamWriter()), output_(std::make_unique<Output>(out_)), expected_(expected_rows) {
  // The reply written with no row and with one row of 0 differ only where the
  // rows go, "[]" against "[0]": what the two share is the head up to the "[",
  // and the rest of the first, from its "]", is the tail.
  Json::Value one = root;
  Json::Value* rows = &one;
  for (const auto& member : path) rows = &(*rows)[member];
  rows->append(0);
  const std::string none = WriteJson(root), with_one = WriteJson(one);
  const size_t head = static_cast<size_t>(
      std::mismatch(none.begin(), none.end(), with_one.begin(), with_one.end()).first - none.begin());
  if (head == 0 || head >= none.size() || none[head - 1] != '[' || none[head] != ']') {
    throw std::logic_error("no empty row list at the path");
  }
  out_.reserve(size_t{4} << 10);
  out_.assign(none, 0, head);
  tail_.assign(none, head);
  head_ = head;
}

RowsReply::~RowsReply() = default;

void RowsReply::Add(const Json::Value& row) {
  // A comma goes before every row but the first.
  if (rows_) out_ += ',';
  writer_->write(row, &output_->stream);
  // Once a few rows show their size, the room for the rest is taken at once (an
  // eighth more, and the HTTP head that goes before the reply in its buffer),
  // so that a large reply is not copied through ever larger buffers.
  constexpr size_t kSample = 32, kHeadRoom = 512;
  // Example: expecting 1000 rows whose first 32 took 3200 bytes gives per_row 101. The reservation
  // is then 968*101/8*9 = 109989 bytes more, plus the tail and 512.
  if (++rows_ == kSample && expected_ > kSample) {
    const size_t per_row = (out_.size() - head_) / rows_ + 1;
    out_.reserve(out_.size() + (expected_ - rows_) * per_row / 8 * 9 + tail_.size() + kHeadRoom);
  }
}

std::string RowsReply::Finish() {
  // Moves out_ away, so a reply is finished once.
  out_ += tail_;
  return std::move(out_);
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

// Every byte up to space, control characters included, counts as blank; bytes of UTF-8 characters
// (0x80 and up) are kept.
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
  // At most 12 digits, so v stays below 10^12 and cannot overflow; a lone sign, or a blank after
  // the sign, is refused.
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
  // Counts bytes that are not continuation bytes (10xxxxxx): "中a", 4 bytes, counts 2.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

const std::string& Need(const Form& form, const char* key) {
  const std::string* v = form.Find(key);
  // A key present with an empty value is returned as "", not refused.
  if (!v) throw RequestError(std::string("缺少参数: ") + key);
  return *v;
}

std::string Opt(const Form& form, const char* key) {
  const std::string* v = form.Find(key);
  return v ? *v : std::string();
}

int64_t IntArg(const Form& form, const char* key, int64_t fallback) {
  const std::string* v = form.Find(key);
  // A missing or blank value takes the fallback; anything else must parse as ParseInt allows.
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
  // kNone refuses every actor; kSuper refuses all but super ones.
  if (right == Right::kNone) throw RequestError("不允许对该数据表进行此操作");
  if (right == Right::kSuper && !a.super()) throw RequestError(kNoRight);
}

std::optional<std::string> FindOwned(Database& db, const std::string& table, const std::string& key,
                                     const std::string& agentid, const std::string& value) {
  // Table and column names go through QuoteName, and the values are bound, so the request's text
  // never becomes SQL.
  Statement s(db.handle(), "SELECT " + QuoteName(key) + " FROM " + QuoteName(table) + " WHERE agentid = ? AND " +
                               QuoteName(key) + " = ? LIMIT 1");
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
    // A table without a label is named as it stands.
    throw RequestError("所选的" + (it == kWhat.end() ? col.ref_table : it->second) + "不存在");
  }
  return *found;
}

int64_t ReserveNumberSerials(Database& db, const std::string& agentid, int64_t count) {
  // Example: a first reservation of 5 stores 1000000005 and returns 1000000001, so serials
  // 1000000001 to 1000000005 are reserved. A following 3 stores 1000000005 + 1000000003 −
  // 1000000000 = 1000000008 and returns 1000000006.
  Statement s(db.handle(),
              "INSERT INTO brenvo_counters (agentid, name, value) VALUES (?, 'number_serial', 1000000000 + ?) "
              "ON CONFLICT (agentid, name) DO UPDATE SET value = value + excluded.value - 1000000000 "
              "RETURNING value");
  s.Bind(1, agentid).Bind(2, count);
  if (!s.Step()) throw DbError("no serial", SQLITE_ERROR);
  int64_t last = s.Int(0);
  s.Run();
  return last - count + 1;
}

}  // namespace brenvo::server
