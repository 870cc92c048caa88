/*
 * Parses API reply text into one shared, read-only JSON document and reads values out of it by
 * path. Parse decodes the text, refuses nesting deeper than kMaxDepth before the parser runs, and
 * hands back a Node that shares ownership of the document, so a Node stays valid however long it
 * is kept. Nodes move through members and elements by pointer and never copy a value. At either
 * names one member or element, or splits a "//" path into steps for Walk, which applies each step
 * through ApplyStep. Text renders the value reached, and the rg_ functions wrap all of this for a
 * JsonHolder.
 */
#include "shell/api/reply.h"

#include <json/json.h>

#include <limits>

#include "platform/text/reply_utf8.h"

namespace api {
namespace {

// atoi's reading of a decimal number (leading blanks, a sign, digits up to the first
// other character, 0 when there are none), saturating instead of overflowing.
int64_t ReadDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  // Takes one sign at most: in "-+5" the '+' stops the digits, so it reads as 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  constexpr int64_t kLimit = int64_t{1} << 40;  // beyond any array a reply can hold
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Once the value reaches 2^40, further digits are dropped, so the result can never overflow.
    // "99999999999999999999" stops growing after 13 digits, near 1e13, which no array reaches, so
    // ElementOf gives null.
    if (value < kLimit) value = value * 10 + (s[i] - '0');
  }
  return negative ? -value : value;
}

const Json::Value* ElementOf(const Json::Value& array, int64_t index) {
  // A negative index or one at or past the end gives nullptr, which Walk treats as null. The
  // unsigned cast runs only after the sign check.
  if (index < 0 || static_cast<uint64_t>(index) >= array.size()) return nullptr;
  return &array[static_cast<Json::ArrayIndex>(index)];
}

const Json::Value* MemberOf(const Json::Value& object, std::string_view name) {
  // Takes the name as a begin/end range, so it needs no terminator; a missing member gives
  // nullptr.
  return object.find(name.data(), name.data() + name.size());
}

// The result of one walk: where it got to, or that it cannot go on.
struct Step {
  // A failed step ends the whole walk as a null Node, while a null value lets the walk go on.
  bool failed = false;
  const Json::Value* value = nullptr;  // nullptr: null
};

// Any '[' makes the step an index step. For "[3]", close is 2 and the number comes from "3"; for
// "[]" it comes from the empty view and is 0.
Step ApplyStep(const Json::Value* at, std::string_view step) {
  const bool null_here = at == nullptr || at->isNull();
  if (step.find('[') != std::string_view::npos) {
    const size_t close = step.find(']');
    if (close == std::string_view::npos) return {true, nullptr};
    const int64_t index = ReadDecimal(close > 1 ? step.substr(1, close - 1) : std::string_view());
    // A missing ']' or a negative index fails even when the walk already stands on null, because
    // these checks come before the null check.
    if (index < 0) return {true, nullptr};
    // A step on null stays null rather than failing.
    if (null_here) return {};
    if (!at->isArray()) return {true, nullptr};
    return {false, ElementOf(*at, index)};
  }
  // A member step on null stays null; on anything other than an object the walk fails.
  if (null_here) return {};
  if (!at->isObject()) return {true, nullptr};
  return {false, MemberOf(*at, step)};
}

// True when the arrays and objects of a JSON text nest at most kMaxDepth deep.
// Brackets inside strings do not count. The parser's own limit counts values
// rather than brackets (a scalar inside the deepest bracket is one more), so
// the depth is checked here and the parser's limit only backs it up.
bool NestingWithinLimit(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return false;
    } else if (c == ']' || c == '}') {
      // "[[1]]" reaches depth 2 and returns to 0. Closers are not matched against openers here;
      // the parser judges whether the brackets balance.
      --depth;
    }
  }
  return true;
}

const Json::CharReaderBuilder& ReaderSettings() {
  static const Json::CharReaderBuilder builder = [] {
    Json::CharReaderBuilder b;
    b["collectComments"] = false;
    // One more than kMaxDepth, because the parser also counts the scalar inside the deepest
    // bracket. Going past it makes the parser throw, and Parse catches that.
    b["stackLimit"] = kMaxDepth + 1;
    return b;
  }();
  return builder;
}

std::string WriteJson(const Json::Value& value) {
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return b;
  }();
  return Json::writeString(builder, value);
}

}  // namespace

// A default Node has no value pointer and reads as null.
bool Node::IsNull() const { return value_ == nullptr || value_->isNull(); }
bool Node::IsArray() const { return value_ != nullptr && value_->isArray(); }
bool Node::IsObject() const { return value_ != nullptr && value_->isObject(); }

Node Node::Member(std::string_view name) const {
  // A step from a non-object gives a default Node, which holds no share of the document.
  if (!IsObject()) return {};
  return {doc_, MemberOf(*value_, name)};
}

Node Node::Element(int64_t index) const {
  if (!IsArray()) return {};
  return {doc_, ElementOf(*value_, index)};
}

Node Node::At(std::string_view path) const {
  // "//a.[2]" walks from this node. Without the "//", an object root looks up "a.b" as one member
  // name, and an array root reads "3" as element 3 and "x" as element 0.
  if (path.size() >= 2 && path[0] == '/' && path[1] == '/') return Walk(path.substr(2));
  if (IsArray()) return Element(ReadDecimal(path));
  return Member(path);
}

Node Node::Walk(std::string_view rest) const {
  // The bare path "//" gives this node itself.
  if (rest.empty()) return *this;
  const Json::Value* at = value_;
  size_t pos = 0;
  for (;;) {
    const size_t dot = rest.find('.', pos);
    // The step runs from pos up to the next dot, so "a..b" has an empty middle step, which looks
    // up the member named "".
    const std::string_view step = rest.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
    const Step next = ApplyStep(at, step);
    if (next.failed) return {};
    at = next.value;
    // A dot at the very end stops the walk, so "a." walks only "a".
    if (dot == std::string_view::npos || dot + 1 == rest.size()) break;
    pos = dot + 1;
  }
  // A null result drops the document share.
  if (at == nullptr) return {};
  return {doc_, at};
}

std::string Node::Read(std::string_view path) const { return At(path).Text(); }

std::string Node::Text() const {
  if (value_ == nullptr) return {};
  switch (value_->type()) {
    case Json::nullValue:
      return {};
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // A string whose bytes cannot be reached reads as empty.
      if (!value_->getString(&begin, &end) || begin == nullptr) return {};
      return plat::text::DecodeReplyUtf8(std::string_view(begin, static_cast<size_t>(end - begin)));
    }
    case Json::intValue:
      // The largest integer types keep the full 64-bit signed and unsigned ranges.
      return std::to_string(value_->asLargestInt());
    case Json::uintValue:
      return std::to_string(value_->asLargestUInt());
    case Json::realValue:
      return Json::valueToString(value_->asDouble());
    case Json::booleanValue:
      return value_->asBool() ? "true" : "false";
    case Json::arrayValue:
    case Json::objectValue:
      return WriteJson(*value_);
  }
  return {};
}

int32_t Node::Count() const {
  if (!IsArray() && !IsObject()) return 0;
  const auto n = value_->size();
  // A count above INT32_MAX is clamped to INT32_MAX.
  return n > static_cast<Json::ArrayIndex>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                                : static_cast<int32_t>(n);
}

Node Parse(std::string_view text, bool* parsed) {
  // Cleared first, so every early return reports failure.
  if (parsed) *parsed = false;
  // The depth check and the parser both see the same decoded text.
  const std::string clean = plat::text::DecodeReplyUtf8(text);
  if (!NestingWithinLimit(clean)) return {};
  // Held in a shared_ptr, so every Node made from this reply keeps the document alive.
  auto doc = std::make_shared<Json::Value>();
  bool ok = false;
  try {
    const std::unique_ptr<Json::CharReader> reader(ReaderSettings().newCharReader());
    std::string errors;
    ok = reader->parse(clean.data(), clean.data() + clean.size(), doc.get(), &errors);
  } catch (...) {
    ok = false;  // nesting deeper than kMaxDepth, or out of memory
  }
  if (!ok) return {};
  if (parsed) *parsed = true;
  // The root pointer is taken before the move, because the move empties doc.
  const Json::Value* root = doc.get();
  return {std::shared_ptr<const Json::Value>(std::move(doc)), root};
}

}  // namespace api

bool rg_JieXiJSON(api::JsonHolder& holder, std::string_view text) {
  bool parsed = false;
  api::Node root = api::Parse(text, &parsed);
  if (!parsed) return false;
  // A scalar root such as "5" parses and replaces what the holder had, but the call still returns
  // false.
  const bool container = root.IsArray() || root.IsObject();
  holder.Set(std::move(root));
  return container;
}

std::string rg_QuLuJingZhi(const api::JsonHolder& holder, std::string_view path) { return holder.Root().Read(path); }

int32_t rg_QuChengYuanShu(const api::JsonHolder& holder) { return holder.Root().Count(); }
