#pragma once
// The pieces of conditions, update values and insert value lists. Every value goes
// between double quotes through api::Literal, so a window never writes a quote or an
// escape itself:
//
//   api::MerchantCondition() + "  and " + api::Equals("tid", tid)
//     -> agentid="12"  and tid="7"
//
// The words that join the pieces (" and ", "  and ", " or ", ",") stay at each call:
// the blanks around them are part of the request bytes and differ between requests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace api {

// "value" with the value through Literal.
std::string Quoted(std::string_view value);

// field="value" with the value through Literal: one comparison of a condition, or
// one assignment of an update's value.
std::string Equals(std::string_view field, std::string_view value);
// field="<decimal>" for an id or count the program holds as a number.
std::string Equals(std::string_view field, int64_t value);

// agentid="<the session's merchant id>": the condition that keeps every request to
// the merchant's own rows.
std::string MerchantCondition();

// "a","b","c": the value list of an insert, each value through Literal.
std::string ValueList(std::initializer_list<std::string_view> values);

}  // namespace api
