/*
 * Builds condition, update and value-list fragments, passing every value through Literal inside
 * double quotes. MerchantCondition reads the session's agentid anew at each call.
 */
#include "shell/api/conditions.h"

#include "shell/api/globals.h"
#include "shell/api/quoting.h"

namespace api {

std::string Quoted(std::string_view value) { return "\"" + Literal(value) + "\""; }

std::string Equals(std::string_view field, std::string_view value) { return std::string(field) + "=" + Quoted(value); }

std::string Equals(std::string_view field, int64_t value) { return Equals(field, std::to_string(value)); }

std::string MerchantCondition() { return Equals("agentid", rg_DengLuXinXi.agentid.Get()); }

// Commas go only between items: {"a","b"} gives "a","b", and an empty list gives an empty string.
std::string ValueList(std::initializer_list<std::string_view> values) {
  std::string list;
  for (std::string_view value : values) {
    if (!list.empty()) list += ',';
    list += Quoted(value);
  }
  return list;
}

}  // namespace api
