/*
 * Holds each element through a unique_ptr, so an element lives exactly as long as its slot in the
 * array. Every copy path (copy constructor, assignment, AddCopy, Clone, AssignFrom)
 * default-constructs a T and fills it with that element's CopyMembers, so T needs both.
 * ReadMembers builds the new elements in a separate vector and swaps them in only after the full
 * count has been read without a stream error.
 */
#pragma once
// An array that owns its objects. As a member of a generated class it is copied
// deeply (every element cloned), compared element by element with the elements'
// own Equals, and written as a count followed by the elements' members.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/object/object.h"

namespace plat {

template <class T>
class ObjectArray : public PlatformClass<ObjectArray<T>, Object> {
  // Elements are reached through Object's virtual Equals, WriteMembers and ReadMembers and through
  // CopyMembers, so T must derive from Object.
  static_assert(std::is_base_of_v<Object, T>);

 public:
  static constexpr const char kClassName[] = "plat::ObjectArray";

  ObjectArray() = default;
  ObjectArray(const ObjectArray& other) : PlatformClass<ObjectArray<T>, Object>() { CopyMembers(other); }
  ObjectArray& operator=(const ObjectArray& other) {
    CopyMembers(other);
    return *this;
  }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T& operator[](size_t i) { return *items_[i]; }
  const T& operator[](size_t i) const { return *items_[i]; }

  // Appends a copy of the item and returns it.
  T& AddCopy(const T& item) {
    auto copy = std::make_unique<T>();
    copy->CopyMembers(item);
    items_.push_back(std::move(copy));
    // The reference stays valid when more elements are appended, since only the pointers in the
    // vector move; it dies on Clear, Reset, assignment or a successful ReadMembers.
    return *items_.back();
  }
  // Appends a fresh element and returns it.
  T& AddNew() {
    items_.push_back(std::make_unique<T>());
    return *items_.back();
  }
  void Clear() { items_.clear(); }

  bool Equals(const Object& other) const override {
    const auto* o = dynamic_cast<const ObjectArray*>(&other);
    // Fails for an object of any other class, including an ObjectArray with a different T, and for
    // arrays of different length.
    if (o == nullptr || o->items_.size() != items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i]->Equals(*o->items_[i])) return false;
    }
    return true;
  }

  Object* CreateInstance() const override { return new (std::nothrow) ObjectArray(); }
  Object* Clone() const override { return new (std::nothrow) ObjectArray(*this); }
  int AssignFrom(const Object& source) override {
    const auto* s = dynamic_cast<const ObjectArray*>(&source);
    if (s == nullptr) return 0;
    CopyMembers(*s);
    return 1;
  }
  void Reset() override { items_.clear(); }

  void CopyMembers(const ObjectArray& source) {
    if (&source == this) return;
    Object::CopyMembers(source);
    // The copies are built in a separate vector and moved in at the end, so an exception from
    // make_unique leaves the current elements in place.
    std::vector<std::unique_ptr<T>> copy;
    copy.reserve(source.items_.size());
    for (const auto& item : source.items_) {
      auto c = std::make_unique<T>();
      c->CopyMembers(*item);
      copy.push_back(std::move(c));
    }
    items_ = std::move(copy);
  }

  void WriteMembers(Stream* stream) const override {
    if (stream == nullptr || stream->error != 0) return;
    members::Write(*stream, static_cast<int32_t>(items_.size()));
    for (const auto& item : items_) item->WriteMembers(stream);
  }

  void ReadMembers(Stream* stream) override {
    if (stream == nullptr || stream->error != 0) return;
    int32_t n = 0;
    members::Read(*stream, n);
    if (stream->error != 0) return;
    // A negative count marks the stream with error -3 and keeps the current elements.
    if (n < 0) {
      stream->error = -3;
      return;
    }
    std::vector<std::unique_ptr<T>> read;
    for (int32_t i = 0; i < n; ++i) {
      auto item = std::make_unique<T>();
      item->ReadMembers(stream);
      // A failing element leaves items_ untouched; the elements read so far are discarded with the
      // local vector.
      if (stream->error != 0) return;
      read.push_back(std::move(item));
    }
    items_ = std::move(read);
  }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace plat
