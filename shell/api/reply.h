#pragma once
// Reading JSON replies of the API server.
//
// A reply is parsed once into a shared, read-only document. api::Node is a cheap
// view of one value inside it: copying a Node copies a pointer, and reading a path
// from a Node walks only the steps of that path. List loaders read a reply this way:
//
//   api::JsonHolder reply;
//   rg_JieXiJSON(reply, rg_FaSongQingQiu(body));
//   const api::Node rows = reply.Root().At("//5001.dataoA");
//   for (int i = 0; i < rows.Count(); ++i)
//     name = rows.Read("//[" + std::to_string(i) + "].names");
//
// or, row by row:
//
//   for (const api::Node row : rows.Elements()) name = row.Member("names").Text();
//
// which gives the same texts as reading the rows' JSON text with rg_QuLuJingZhi and
// parsing it again, without the second parse.
//
// Reply paths. "//a.b.[3].c" walks from the root: "." separates steps; a step holding
// "[" is an index step whose number is read like atoi from its second character up to
// its first "]" (no "]" or a negative number: the whole read is empty); any other step
// is a member name. A missing member or an element beyond the end is null, and a step
// on null stays null. A "." at the very end ends the walk where it is. A path without
// the leading "//" names one member of an object root as a whole (dots included), or,
// on an array root, an element by its decimal number.
//
// Nothing read from a reply can crash: a step that meets a value of the wrong kind, a
// malformed path, JSON that does not parse, a reply cut short, invalid UTF-8 and
// nesting deeper than kMaxDepth all read as the empty text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Json {
class Value;
}

namespace api {

// Deepest nesting of arrays and objects a reply may have, counted in brackets and
// the same for both kinds, whatever the innermost one holds; deeper replies do not parse.
inline constexpr int kMaxDepth = 64;

class ElementRange;

class Node {
 public:
  Node() = default;  // null

  bool IsNull() const;
  bool IsArray() const;
  bool IsObject() const;

  // The value at a reply path taken from this node as the root; null when the path
  // leads nowhere or cannot be walked.
  Node At(std::string_view path) const;
  // At(path).Text().
  std::string Read(std::string_view path) const;

  // One step: the member of an object, the element of an array; null otherwise.
  Node Member(std::string_view name) const;
  Node Element(int64_t index) const;

  // A string as it is; an integer in decimal; a real with 17 significant digits and
  // ".0" when it would read as an integer; "true"/"false"; null as ""; an array or
  // object as compact JSON text that parses back to the same value.
  std::string Text() const;

  // Elements of an array, members of an object, 0 for anything else.
  int32_t Count() const;

  // The elements of an array in order, for a range-for; none for anything else (an
  // object, null, a failed reply), so a loop over rows needs no check of its own.
  ElementRange Elements() const;

 private:
  friend Node Parse(std::string_view text, bool* parsed);
  Node(std::shared_ptr<const Json::Value> doc, const Json::Value* value) : doc_(std::move(doc)), value_(value) {}
  Node Walk(std::string_view path) const;

  std::shared_ptr<const Json::Value> doc_;
  const Json::Value* value_ = nullptr;
};

// The elements of one array node; empty when the node is not an array.
class ElementRange {
 public:
  class Iterator {
   public:
    Node operator*() const { return array_->Element(index_); }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    friend class ElementRange;
    Iterator(const Node* array, int32_t index) : array_(array), index_(index) {}
    const Node* array_;
    int32_t index_;
  };

  ElementRange() = default;  // no elements
  explicit ElementRange(Node array) : array_(std::move(array)), size_(array_.IsArray() ? array_.Count() : 0) {}

  Iterator begin() const { return {&array_, 0}; }
  Iterator end() const { return {&array_, size_}; }
  int32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  Node array_;
  int32_t size_ = 0;
};

inline ElementRange Node::Elements() const { return ElementRange(*this); }

// Parses a reply text. When it is not JSON (the empty reply of a failed transfer
// included), is cut short or nested too deep, the result is null and *parsed false.
Node Parse(std::string_view text, bool* parsed = nullptr);

// The holder a window parses a reply into (an object holder or an array holder: the
// same type). A fresh holder holds null, so every path on it reads as empty text.
class JsonHolder {
 public:
  const Node& Root() const { return root_; }
  void Set(Node root) { root_ = std::move(root); }

 private:
  Node root_;
};

}  // namespace api

// Parses text into holder; true only when it parsed and the root is an object or an
// array. Text that does not parse leaves the holder as it was.
bool rg_JieXiJSON(api::JsonHolder& holder, std::string_view text);

// The text at a reply path (see above). Reading never changes the holder.
std::string rg_QuLuJingZhi(const api::JsonHolder& holder, std::string_view path);

// Elements of an array root, members of an object root, 0 otherwise.
int32_t rg_QuChengYuanShu(const api::JsonHolder& holder);
