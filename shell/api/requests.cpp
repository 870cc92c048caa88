/*
 * Builds the form bodies of API requests. Head starts a body with the request code and the escaped
 * session key, and Append adds "&key=value" with the value exactly as given, so each builder
 * escapes its values first or takes texts the caller has already escaped. Among these builders
 * only rg_DengLuQingQiu posts its body; the others return the text for the caller to send.
 */
#include "shell/api/requests.h"

#include "shell/api/globals.h"
#include "shell/api/quoting.h"
#include "shell/api/transport.h"

namespace {

std::string Head(int code) {
  // Reads the session key at each call, so a body carries the key current when it is built.
  return "type=" + std::to_string(code) + "&userkey=" + api::EscapeRaw(rg_DengLuXinXi.userkey.Get());
}

void Append(std::string& body, std::string_view key, std::string_view value) {
  // Nothing in the value is escaped here; an unescaped '&' or '=' would split it into another
  // field.
  body += '&';
  body += key;
  body += '=';
  body += value;
}

}  // namespace

std::string rg_DengLuQingQiu(std::string_view phone, std::string_view password) {
  // A login body carries no session key.
  std::string body = "type=" + std::to_string(api::kLogin);
  Append(body, "phone", api::EscapeRaw(phone));
  Append(body, "password", api::EscapeRaw(password));
  return rg_FaSongQingQiu(body);
}

std::string rg_ChaXunQingQiu(std::string_view table, std::string_view field, std::string_view condition,
                             std::string_view sort, int32_t page, int32_t num) {
  std::string body = Head(api::kQuery);
  Append(body, "table", table);
  Append(body, "field", field);
  Append(body, "condition", condition);
  Append(body, "sort", sort);
  // page 2 with num 20 appends "&page=2&num=20".
  Append(body, "page", std::to_string(page));
  Append(body, "num", std::to_string(num));
  return body;
}

std::string rg_XinZengQingQiu(std::string_view table, std::string_view field, std::string_view value) {
  std::string body = Head(api::kInsert);
  Append(body, "table", table);
  Append(body, "field", field);
  Append(body, "value", value);
  return body;
}

std::string rg_XiuGaiQingQiu(std::string_view table, std::string_view value, std::string_view condition) {
  std::string body = Head(api::kUpdate);
  Append(body, "table", table);
  Append(body, "value", value);
  Append(body, "condition", condition);
  return body;
}

std::string rg_ShanChuQingQiu(std::string_view table, std::string_view condition) {
  std::string body = Head(api::kDelete);
  Append(body, "table", table);
  Append(body, "condition", condition);
  return body;
}

std::string rg_URLBianMa(std::string_view text) { return api::EscapeRaw(text); }

namespace api {

std::string SignUpBody(std::string_view name, std::string_view address, std::string_view tel, std::string_view credit,
                       std::string_view phone, std::string_view password) {
  // The leading blank is part of the body. rg_URLBianMa forwards to EscapeRaw, so name and address
  // get the same escaping as the other fields.
  std::string body = " type=" + std::to_string(kSignUp);
  Append(body, "phone", EscapeRaw(phone));
  Append(body, "password", EscapeRaw(password));
  Append(body, "names", rg_URLBianMa(name));
  Append(body, "address", rg_URLBianMa(address));
  Append(body, "tel", EscapeRaw(tel));
  Append(body, "creditnumber", EscapeRaw(credit));
  return body;
}

std::string ImportStartBody(std::string_view key_head, std::string_view key_tail, std::string_view tid) {
  std::string body = "type=" + std::to_string(kImportStart);
  // The userkey field carries key_head rather than the session key, so this body is not started
  // with Head.
  Append(body, "userkey", EscapeRaw(key_head));
  Append(body, "filekey", EscapeRaw(key_tail));
  Append(body, "tid", EscapeRaw(tid));
  return body;
}

std::string ImportProgressBody(std::string_view file_key) {
  std::string body = Head(kImportProgress);
  Append(body, "user_filekey", EscapeRaw(file_key));
  return body;
}

std::string DispatchBody(std::string_view plan, std::string_view uid, std::string_view tid, std::string_view quantity) {
  std::string body = Head(kDispatch);
  Append(body, "plan_hid", EscapeRaw(plan));
  Append(body, "user_id", EscapeRaw(uid));
  Append(body, "tid", EscapeRaw(tid));
  // The quantity goes in as escaped text, not as a formatted number.
  Append(body, "num", EscapeRaw(quantity));
  return body;
}

}  // namespace api
