/*
 * Turns a posted body into a map of keys to UTF-8 values. The body is split on "&" and each pair
 * at its first "="; the value is percent-decoded once and converted from GBK. The first bad pair
 * ends the parse with a message for the user. Keys are trimmed but never percent-decoded, and
 * values are not trimmed.
 */
#include "server/form.h"

#include "platform/text/codepage.h"

namespace brenvo::server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string PercentDecode(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    // A "%" needs two characters after it: "a%41" gives "aA", while a "%4" at the end, or "%G1",
    // is copied as it stands.
    if (raw[i] == '%' && i + 2 < raw.size()) {
      int hi = HexValue(raw[i + 1]);
      int lo = HexValue(raw[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(raw[i]);
  }
  return out;
}

const std::string* Form::Find(const std::string& key) const {
  auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

FormResult ParseForm(std::string_view body) {
  FormResult result;
  Form form;
  size_t start = 0;
  // "<=" lets the text after the last "&" be read as a pair. An empty body yields one empty pair,
  // which is skipped, so it gives an empty form and no error.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    start = end + 1;
    if (Trim(pair).empty()) continue;
    // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      result.error = "请求格式错误";
      return result;
    }
    std::string_view key = Trim(pair.substr(0, eq));
    if (key.empty()) {
      result.error = "请求格式错误";
      return result;
    }
    std::string bytes = PercentDecode(pair.substr(eq + 1));
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    if (bytes.find('\0') != std::string::npos) {
      result.error = "请求参数含有非法字符";
      return result;
    }
    std::optional<std::string> text = plat::text::FromGbk(bytes);
    if (!text) {
      result.error = "请求参数编码错误";
      return result;
    }
    std::string key_text(key);
    if (key_text.find('\0') != std::string::npos) {
      result.error = "请求格式错误";
      return result;
    }
    // emplace keeps an existing entry, which is why the first of repeated keys wins.
    form.values.emplace(std::move(key_text), std::move(*text));
  }
  result.form = std::move(form);
  return result;
}

}  // namespace brenvo::server
