/*
 * Turns each request shape into a posted body and reads the reply into a Result. Every named call
 * builds its body with a requests.h builder and passes it to Call. Call sends the body with
 * rg_FaSongQingQiu and gives the request code, as text, to ReadResult. Login instead takes its
 * reply text from rg_DengLuQingQiu. ParseId, ParseCount and CountText turn reply texts into
 * numbers.
 */
#include "shell/api/calls.h"

#include <charconv>

#include "shell/api/requests.h"
#include "shell/api/transport.h"

namespace api {

Result ReadResult(std::string_view request, std::string_view reply_text) {
  Result r;
  bool parsed = false;
  const Node root = Parse(reply_text, &parsed);
  // Unparsable text or a non-object root returns the default Result: transferred stays false, so
  // Message() gives kNoConnection.
  if (!parsed || !root.IsObject()) return r;
  Node body = root.Member(request);
  // The server's generic refusal comes under "0". For request "5001", the reply
  // {"0":{"code":"1","msg":"m"}} gives transferred true, code "1" and msg "m".
  if (!body.IsObject()) body = root.Member("0");
  if (!body.IsObject()) return r;
  r.transferred = true;
  r.reply = body;
  r.code = body.Member("code").Text();
  r.msg = body.Member("msg").Text();
  return r;
}

// The int code becomes the member name to look for, for example 5001 becomes "5001".
Result Call(int request, std::string_view body) { return ReadResult(std::to_string(request), rg_FaSongQingQiu(body)); }

Result ServerCheck() { return Call(kServerCheck, "type=9999&u=xxxxxx"); }

Result Login(std::string_view phone, std::string_view password) {
  // rg_DengLuQingQiu hands back the reply text itself, so Login skips Call.
  return ReadResult(std::to_string(kLogin), rg_DengLuQingQiu(phone, password));
}

Result Query(std::string_view table, std::string_view field, std::string_view condition, std::string_view sort,
             int32_t page, int32_t num) {
  return Call(kQuery, rg_ChaXunQingQiu(table, field, condition, sort, page, num));
}

Result Insert(std::string_view table, std::string_view field, std::string_view value) {
  return Call(kInsert, rg_XinZengQingQiu(table, field, value));
}

Result Update(std::string_view table, std::string_view value, std::string_view condition) {
  return Call(kUpdate, rg_XiuGaiQingQiu(table, value, condition));
}

Result Delete(std::string_view table, std::string_view condition) {
  return Call(kDelete, rg_ShanChuQingQiu(table, condition));
}

Result SignUp(std::string_view name, std::string_view address, std::string_view tel, std::string_view credit,
              std::string_view phone, std::string_view password) {
  return Call(kSignUp, SignUpBody(name, address, tel, credit, phone, password));
}

Result ImportStart(std::string_view key_head, std::string_view key_tail, std::string_view tid) {
  return Call(kImportStart, ImportStartBody(key_head, key_tail, tid));
}

Result ImportProgress(std::string_view file_key) { return Call(kImportProgress, ImportProgressBody(file_key)); }

Result Dispatch(std::string_view plan, std::string_view uid, std::string_view tid, std::string_view quantity) {
  return Call(kDispatch, DispatchBody(plan, uid, tid, quantity));
}

std::string CountText(const Result& result) {
  // Checking Ok first makes a failed query give "" instead of whatever its reply holds.
  if (!result.Ok()) return "";
  return result.Rows().Element(0).Member("COUNT(*)").Text();
}

std::optional<int32_t> ParseId(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars takes no "+" and no blanks, and ptr != end rejects trailing text. So "-5" gives -5,
  // while "12a", " 7" and "2147483648" (out of range) all give nullopt.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

int32_t ParseCount(std::string_view text) {
  const std::optional<int32_t> value = ParseId(text);
  // Negative numbers and non-numbers both become -1: "-3" gives -1, "" gives -1 and "0" gives 0.
  return value && *value >= 0 ? *value : -1;
}

}  // namespace api
