#pragma once
// What the parts of the request handling share: the acting operator, an upload
// in flight, reply building and argument reading.

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/db.h"
#include "server/form.h"
#include "server/grammar.h"
#include "server/held_file.h"
#include "server/schema.h"

namespace brenvo::server {

struct Actor {
  int64_t lid = 0;
  std::string agentid, types, cgint, phone;
  bool super() const { return types == "0"; }
};

struct Upload {
  std::string part0, part1, agentid;
  std::string session;  // the key of the session that uploaded it
  HeldFile file;        // until an import start takes it; guarded like `started`
  std::chrono::steady_clock::time_point created;
  bool started = false;  // guarded by the service's upload mutex
  // Why an import start of it was refused once its file had been read, or "": the
  // file is then gone, and a further start answers the same. Guarded like `started`.
  std::string refusal;
  std::atomic<int64_t> total{0}, done{0};
  std::mutex m;  // guards the fields below
  bool finished = false, failed = false;
  std::string msg;
};

// An item of an upload that reads as a number: views into decoded text.
struct ImportItem {
  std::string_view name, phone;
};

// The upload an import reads, a batch at a time: its bytes, mapped while the
// import runs (its file has gone from the upload folder).
struct ImportSource {
  explicit ImportSource(const std::string& path) : mapped(path), bytes(mapped.bytes()) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);  // ignored
  }
  MappedFile mapped;
  std::string_view bytes;
  int64_t total = 0;  // items
  size_t next = 0;    // where the next batch begins
};

inline const char* const kNoRight = "普通管理员无权进行此操作";
inline const char* const kNoSession = "登录已失效,请重新登录";

// "yyyy-MM-dd hh:mm:ss" and "yyyy-MM-dd", local time.
std::string NowText();
std::string TodayText();

std::string WriteJson(const Json::Value& v);

// A reply of this size or more is large: once it is written, the free memory of
// the process goes back to the system.
inline constexpr size_t kLargeReply = size_t{1} << 20;

// Gives the process's free memory back to the system when it goes if the reply
// that passed through Keep() was large. Declared before a lock, it does so once
// the lock and what was made under it (statements, rows) have gone.
class TrimAfterLargeReply {
 public:
  TrimAfterLargeReply() = default;
  ~TrimAfterLargeReply();
  TrimAfterLargeReply(const TrimAfterLargeReply&) = delete;
  TrimAfterLargeReply& operator=(const TrimAfterLargeReply&) = delete;
  std::string Keep(std::string reply) {
    large_ = reply.size() >= kLargeReply;
    return reply;
  }

 private:
  bool large_ = false;
};

// A reply with a list of rows, written a row at a time: each row goes through the
// writer of WriteJson by itself and the rows are joined, so that the bytes are
// those WriteJson gives for the whole tree while no tree of every row is held.
class RowsReply {
 public:
  // `root` is the whole reply with an empty array at `path` (a chain of members)
  // where the rows go; about `expected_rows` rows will come.
  RowsReply(const Json::Value& root, const std::vector<std::string>& path, size_t expected_rows);
  ~RowsReply();
  RowsReply(const RowsReply&) = delete;
  RowsReply& operator=(const RowsReply&) = delete;

  void Add(const Json::Value& row);
  // The reply; nothing may be added after it.
  std::string Finish();

 private:
  struct Output;  // a stream that appends to out_
  std::string out_, tail_;
  std::unique_ptr<Json::StreamWriter> writer_;
  std::unique_ptr<Output> output_;
  size_t head_ = 0, expected_ = 0, rows_ = 0;
};
// {"code": code, "msg": msg}
Json::Value Body(const std::string& code, const std::string& msg);
// {type: inner}
std::string Wrap(const std::string& type, Json::Value inner);
std::string Ok(const std::string& type, const std::string& msg);

std::string_view TrimBlanks(std::string_view s);
bool ParseInt(std::string_view s, int64_t& out);
size_t CharCount(std::string_view utf8);

const std::string& Need(const Form& form, const char* key);
std::string Opt(const Form& form, const char* key);
int64_t IntArg(const Form& form, const char* key, int64_t fallback);
const TableDef& TableArg(const Form& form);
void CheckRight(Right right, const Actor& a);

// The canonical id of the row of `table` whose `key` equals value, within the merchant.
std::optional<std::string> FindOwned(Database& db, const std::string& table, const std::string& key,
                                     const std::string& agentid, const std::string& value);
// The value of a reference column, checked to name a row of the merchant.
std::string Canonical(Database& db, const ColumnDef& col, const std::string& agentid, const std::string& value);

// Reserves `count` serials of the merchant's numbers (`t_numberlist.serialnumber`)
// and returns the first; the caller holds the database lock inside a transaction.
// Serials are ten-digit decimals counted per merchant from 1000000001.
int64_t ReserveNumberSerials(Database& db, const std::string& agentid, int64_t count);

// Moves `num` free numbers of a category to a staff member of a plan; the caller
// holds the database lock inside a transaction. Returns the message of the outcome
// once all have moved; otherwise throws, and the caller rolls back what it wrote.
std::string DispatchLocked(Database& db, const std::string& agentid, const std::string& plan, const std::string& staff,
                           const std::string& category, int64_t num, const std::string& now);

}  // namespace brenvo::server
