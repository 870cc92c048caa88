#pragma once
// Request bodies of the API server. A body is a form: "type=<code>&key=value&...",
// sent as GBK bytes by rg_FaSongQingQiu.
//
// The generic builders put table, field, value, condition and sort in as given: the
// caller builds them, passing every value through the helpers of shell/api/quoting.h
// (typed or received values inside literals: api::Literal; free text elsewhere:
// rg_URLBianMa; raw values such as phones, passwords, dates and quantities:
// api::EscapeRaw). The builders themselves escape the session key they add.

#include <cstdint>
#include <string>
#include <string_view>

// Request codes.
namespace api {
inline constexpr int kSignUp = 1001;
inline constexpr int kLogin = 1002;
inline constexpr int kQuery = 5001;
inline constexpr int kUpdate = 5002;
inline constexpr int kDelete = 5003;
inline constexpr int kInsert = 5004;
inline constexpr int kImportStart = 6001;
inline constexpr int kImportProgress = 6002;
inline constexpr int kDispatch = 7001;
inline constexpr int kServerCheck = 9999;
}  // namespace api

// Builds "type=1002&phone=...&password=..." with phone and password percent-escaped,
// posts it and returns the reply text.
std::string rg_DengLuQingQiu(std::string_view phone, std::string_view password);

// "type=5001&userkey=<session key>&table=...&field=...&condition=...&sort=...&page=...&num=..."
// page -1 with num 0 asks for all rows.
std::string rg_ChaXunQingQiu(std::string_view table, std::string_view field, std::string_view condition,
                             std::string_view sort, int32_t page, int32_t num);

// "type=5004&userkey=<session key>&table=...&field=...&value=..."
std::string rg_XinZengQingQiu(std::string_view table, std::string_view field, std::string_view value);

// "type=5002&userkey=<session key>&table=...&value=...&condition=..."
std::string rg_XiuGaiQingQiu(std::string_view table, std::string_view value, std::string_view condition);

// "type=5003&userkey=<session key>&table=...&condition=..."
std::string rg_ShanChuQingQiu(std::string_view table, std::string_view condition);

// Free text typed by the user, percent-escaped over its GBK bytes: every byte but
// A-Z a-z 0-9 - . _ ~ becomes "%XX". Empty gives empty.
std::string rg_URLBianMa(std::string_view text);

// The bodies of the requests that carry no table. Every value is escaped here.
namespace api {

// " type=1001&phone=...&password=...&names=...&address=...&tel=...&creditnumber=...", with
// its leading blank: name and address escaped as free text, the others as raw values.
std::string SignUpBody(std::string_view name, std::string_view address, std::string_view tel, std::string_view credit,
                       std::string_view phone, std::string_view password);

// "type=6001&userkey=<key_head>&filekey=<key_tail>&tid=<tid>": the start of an import of
// an uploaded file, keyed by the two parts of the file key the upload returned.
std::string ImportStartBody(std::string_view key_head, std::string_view key_tail, std::string_view tid);

// "type=6002&userkey=<session key>&user_filekey=<file_key>": the progress of an import.
std::string ImportProgressBody(std::string_view file_key);

// "type=7001&userkey=<session key>&plan_hid=...&user_id=...&tid=...&num=...": quantity
// numbers of category tid to staff member uid within plan.
std::string DispatchBody(std::string_view plan, std::string_view uid, std::string_view tid, std::string_view quantity);

}  // namespace api
