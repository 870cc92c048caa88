#pragma once
// One function per request shape: each builds the body (through the builders of
// requests.h, so the bytes are the same), posts it and reads the reply into a
// Result. Windows read code, msg and data from the Result and never parse a
// reply by hand.
//
//   const api::Result r = api::Query("t_agent_operator", "*", condition);
//   if (!r.Ok()) return ShowFailure(r.Message());
//   const api::Node rows = r.Rows();
//
// A new request shape gets its function here, next to its body builder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/api/reply.h"

namespace api {

// Shown when a request got no reply the program could read (the server is down,
// the network failed, or what came back was not a reply to the request).
inline constexpr char kNoConnection[] = "无法连接服务器，请检查网络后重试";

struct Result {
  // A reply to the request came: a JSON object whose member named after the
  // request, or else whose member "0", is an object. False otherwise (a failed
  // transfer, a text that is no JSON object, or JSON such as {} or another web
  // server's error that answers nothing): code and msg are then empty and
  // every read of reply is empty.
  bool transferred = false;
  std::string code;  // "0" is success
  std::string msg;   // empty when the answer carries none
  // The member named after the request code ({"5001": {...}} gives the inner
  // object). A reply whose member of that name is no object but which carries
  // the server's generic refusal under "0" gives that one.
  Node reply;

  bool Ok() const { return code == "0"; }
  // What to tell the user: the server's msg (even when empty), or kNoConnection
  // when no reply to the request came.
  std::string Message() const { return transferred ? msg : std::string(kNoConnection); }
  // "dataoA": the rows of a list, or {data, page, zpage} of a paged query.
  Node Rows() const { return reply.Member("dataoA"); }
  // The rows of a list when the request succeeded; none otherwise.
  ElementRange OkRows() const { return Ok() ? Rows().Elements() : ElementRange(); }
  // "dataoj": the object of an import-progress reply.
  Node Object() const { return reply.Member("dataoj"); }
};

// Reads the reply text of request `request` (a code such as 5001, or "up").
Result ReadResult(std::string_view request, std::string_view reply_text);

// Posts a finished body to the API server and reads the reply of `request`.
Result Call(int request, std::string_view body);

// 9999: the server check.
Result ServerCheck();
// 1002: phone and password percent-escaped (see rg_DengLuQingQiu).
Result Login(std::string_view phone, std::string_view password);
// 5001: the query; page -1 with num 0 asks for all rows.
Result Query(std::string_view table, std::string_view field, std::string_view condition, std::string_view sort = "",
             int32_t page = -1, int32_t num = 0);
// 5004
Result Insert(std::string_view table, std::string_view field, std::string_view value);
// 5002
Result Update(std::string_view table, std::string_view value, std::string_view condition);
// 5003
Result Delete(std::string_view table, std::string_view condition);
// 1001: the sign-up (see SignUpBody).
Result SignUp(std::string_view name, std::string_view address, std::string_view tel, std::string_view credit,
              std::string_view phone, std::string_view password);
// 6001: starts the import of an uploaded file (see ImportStartBody).
Result ImportStart(std::string_view key_head, std::string_view key_tail, std::string_view tid);
// 6002: the progress of an import; Object() holds the counts.
Result ImportProgress(std::string_view file_key);
// 7001: one dispatch of numbers to one staff member.
Result Dispatch(std::string_view plan, std::string_view uid, std::string_view tid, std::string_view quantity);

// An id or count read from a list, a tree node or a reply: a decimal integer
// (optional "-", no blanks) that fits in 32 bits; anything else is no id.
std::optional<int32_t> ParseId(std::string_view text);

// The text of the first row's "COUNT(*)" of a count query, empty when the query
// failed. ParseCount: the count, or -1 when the text is not a count.
std::string CountText(const Result& result);
int32_t ParseCount(std::string_view text);

}  // namespace api
