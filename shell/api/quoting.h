#pragma once
// Making values safe to put into a request body.
//
// A request body is a form: "type=5001&userkey=...&condition=...". The server
// percent-decodes each value once and reads conditions and value lists with a small
// grammar whose double-quoted literals take backslash escapes. Two helpers keep a
// value from changing either layer:
//
//   QuoteLiteral  Backslash-escapes "\" and "\"". Use it for every value typed by a
//                 user or read from a reply that goes inside a double-quoted literal
//                 of a condition or a value list (names, titles, search texts, ids
//                 read from a list, the session's agentid).
//   EscapeRaw     Percent-escapes the GBK bytes of a value, keeping only A-Z, a-z,
//                 0-9 and - . _ ~. Use it for every value that goes into the body
//                 raw: phones, passwords, id cards, dates, quantities, keys, ids.
//                 It is the same escape as rg_URLBianMa, which callers apply to
//                 free text.
//
// A value inside a literal gets both, quoting first: Literal(v) does exactly that.
// Quoting first matters: the server undoes the percent-escape before it reads the
// literal, so only the backslashes protect the quotes.
//
// With ordinary input (digits, letters, Chinese text without quotes) QuoteLiteral
// changes nothing, and EscapeRaw changes nothing for digits, letters and - . _ ~.

#include <string>
#include <string_view>

namespace api {

// "\" -> "\\", "\"" -> "\\\"", everything else unchanged.
std::string QuoteLiteral(std::string_view value);

// Percent-escape over GBK bytes: each byte outside A-Z a-z 0-9 - . _ ~ becomes "%XX"
// (upper-case hex). Characters GBK cannot hold are sent as "?" (%3F).
std::string EscapeRaw(std::string_view value);

// EscapeRaw(QuoteLiteral(value)): a value ready to stand between the double quotes of
// a condition or value list.
std::string Literal(std::string_view value);

}  // namespace api
