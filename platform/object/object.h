#pragma once
// The object model every class of the program follows: a class record per class,
// a fixed set of generated operations, and events held inside the raising object.
//
// A class gets its operations from Generated<Self, Base>: it names itself with
// kClassName and lists its members with BRENVO_MEMBERS(...), and copy, compare,
// reset, clone and the member visitors all follow that one list.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace plat {

class Object;

// One per class, made on first use and kept for the life of the process.
struct ClassRec {
  Object* (*creator)() = nullptr;
  std::string name;    // "namespace::class"
  int32_t length = 0;  // bytes of the name
  int32_t hash = 0;
  const ClassRec* base = nullptr;  // next class in the chain of bases
};

// h = h * 5 + b over the name's bytes taken as signed; the record keeps
// (h | 1) & 0x7fffffff. The empty name gives 0.
int32_t ClassNameHash(std::string_view name);
ClassRec MakeClassRec(std::string_view name, Object* (*creator)(), const ClassRec* base);

// The same record, or equal hash, length and name bytes.
bool SameClass(const ClassRec& a, const ClassRec& b);

// Byte stream for ReadMembers/WriteMembers. An error code other than 0 stops
// every further read and write; a short read sets it to -3.
class Stream {
 public:
  virtual ~Stream() = default;
  int error = 0;
  virtual size_t ReadBytes(void* to, size_t n) = 0;
  virtual void WriteBytes(const void* from, size_t n) = 0;
};

class MemoryStream final : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t ReadBytes(void* to, size_t n) override;
  void WriteBytes(const void* from, size_t n) override { bytes_.append(static_cast<const char*>(from), n); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

class Object {
 public:
  static constexpr const char kClassName[] = "plat::Object";

  Object() = default;
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  static const ClassRec& ClassRecord();
  virtual const ClassRec& GetClassRecord() const { return ClassRecord(); }
  virtual bool Equals(const Object& other) const;
  virtual Object* CreateInstance() const;
  virtual Object* Clone() const;
  virtual int AssignFrom(const Object& source);
  virtual void Reset();
  // Destroys the object; with free_memory the object must have been made by
  // CreateInstance or Clone.
  virtual void Destroy(bool free_memory) {
    if (free_memory) delete this;
  }
  void Release() { Destroy(true); }
  virtual int IsKindOf(const ClassRec& record) const;
  std::string Describe() const;
  virtual void ReadMembers(Stream* stream);
  virtual void WriteMembers(Stream* stream) const;
  virtual void BeforeAssign() {}

  bool MembersEqualTo(const Object& o) const { return HeaderEquals(o); }
  void CopyMembers(const Object& source) {
    header_flags = source.header_flags;
    header_ref = source.header_ref;
  }

  // Header words: a flag word (compared by its lowest bit) and a reference word.
  uint32_t header_flags = 0;
  void* header_ref = nullptr;

 protected:
  bool HeaderEquals(const Object& o) const {
    return (header_flags & 1u) == (o.header_flags & 1u) && header_ref == o.header_ref;
  }
};

// ---- member visitors -------------------------------------------------------

namespace members {

// Integers travel as 4 bytes, least significant first; texts and byte buffers
// as a 4-byte signed count followed by their bytes.
void Write(Stream& s, int32_t v);
void Write(Stream& s, const std::string& v);
void Write(Stream& s, const std::vector<uint8_t>& v);
void Read(Stream& s, int32_t& v);
void Read(Stream& s, std::string& v);
void Read(Stream& s, std::vector<uint8_t>& v);

// Doubles travel as their 8 IEEE bytes, least significant first; arrays of
// 32-bit numbers or doubles as a 4-byte count followed by their elements.
void WriteDouble(Stream& s, double v);
template <class T>
void Write(Stream& s, T v) requires std::is_same_v<T, double> {
  WriteDouble(s, v);
}
void Read(Stream& s, double& v);
void Read(Stream& s, uint32_t& v);

template <class T>
concept NumberElement = std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, double>;
// Lists of numbers or of texts travel as a 4-byte count followed by their elements.
template <class T>
concept ListElement = NumberElement<T> || std::is_same_v<T, std::string>;

template <ListElement T>
void Write(Stream& s, const std::vector<T>& v) {
  if (s.error != 0) return;
  Write(s, static_cast<int32_t>(v.size()));
  for (const T& x : v) Write(s, x);
}
template <ListElement T>
void Read(Stream& s, std::vector<T>& v) {
  int32_t n = 0;
  Read(s, n);
  if (s.error != 0) return;
  if (n < 0) {
    s.error = -3;
    return;
  }
  // One element at a time, so a corrupt count cannot make us allocate gigabytes.
  std::vector<T> out;
  for (int32_t i = 0; i < n; ++i) {
    T x{};
    Read(s, x);
    if (s.error != 0) return;
    out.push_back(std::move(x));
  }
  v = std::move(out);
}

template <class T>
void Write(Stream& s, const T& v) requires std::is_base_of_v<Object, T> {
  v.WriteMembers(&s);
}
template <class T>
void Read(Stream& s, T& v) requires std::is_base_of_v<Object, T> {
  v.ReadMembers(&s);
}

// A shared object that has member visitors travels as 1 and its members, or as
// 0 when there is none. Reading makes a fresh object, which replaces the held
// one only when its members were read whole; 0 leaves none.
template <class T>
concept VisitedObject = requires(T& t, const T& c, Stream* s) {
  t.ReadMembers(s);
  c.WriteMembers(s);
};
template <VisitedObject T>
void Write(Stream& s, const std::shared_ptr<T>& v) {
  if (s.error != 0) return;
  Write(s, static_cast<int32_t>(v ? 1 : 0));
  if (v) v->WriteMembers(&s);
}
template <VisitedObject T>
void Read(Stream& s, std::shared_ptr<T>& v) {
  int32_t present = 0;
  Read(s, present);
  if (s.error != 0) return;
  if (present != 0 && present != 1) {
    s.error = -3;
    return;
  }
  if (present == 0) {
    v.reset();
    return;
  }
  auto fresh = std::make_shared<T>();
  fresh->ReadMembers(&s);
  if (s.error == 0) v = std::move(fresh);
}
template <class T>
void Write(Stream& s, const std::atomic<T>& v) {
  Write(s, static_cast<int32_t>(v.load()));
}
template <class T>
void Read(Stream& s, std::atomic<T>& v) {
  int32_t x = 0;
  Read(s, x);
  if (s.error == 0) v.store(static_cast<T>(x));
}

template <class T>
void Copy(T& to, const T& from) {
  if constexpr (std::is_base_of_v<Object, T>) {
    to.CopyMembers(from);
  } else if constexpr (requires { to.store(from.load()); }) {
    to.store(from.load());
  } else {
    to = from;
  }
}

template <class T>
bool Equal(const T& a, const T& b) {
  if constexpr (std::is_base_of_v<Object, T>) {
    return a.Equals(b);
  } else if constexpr (requires { a.load(); }) {
    return a.load() == b.load();
  } else {
    return a == b;
  }
}

}  // namespace members

#define BRENVO_MEMBERS(...)                              \
 public:                                                 \
  auto Members() { return std::tie(__VA_ARGS__); }       \
  auto Members() const { return std::tie(__VA_ARGS__); } \
                                                         \
 private:

// Generated<Self, Base> supplies every generated operation of Self from
// Self::kClassName and Self::Members(). A class whose Equals means identity
// (windows) declares `static constexpr bool kIdentityEquals = true;`.
template <class Self, class Base>
class Generated : public Base {
 public:
  using Base::Base;

  static const ClassRec& ClassRecord() {
    static const ClassRec record = MakeClassRec(Self::kClassName, &Create, &Base::ClassRecord());
    return record;
  }
  const ClassRec& GetClassRecord() const override { return ClassRecord(); }

  bool Equals(const Object& other) const override {
    if constexpr (requires { Self::kIdentityEquals; }) {
      return this == &other;
    } else {
      if (!SameClass(other.GetClassRecord(), ClassRecord())) return false;
      const Self* o = dynamic_cast<const Self*>(&other);
      return o != nullptr && MembersEqualTo(*o);
    }
  }

  // Header and every member, the bases' first.
  bool MembersEqualTo(const Self& o) const {
    if (!Base::MembersEqualTo(o)) return false;
    return std::apply(
        [&](const auto&... mine) {
          return std::apply([&](const auto&... theirs) { return (members::Equal(mine, theirs) && ...); }, o.Members());
        },
        self().Members());
  }

  Object* CreateInstance() const override { return Create(); }

  Object* Clone() const override {
    Self* copy = new (std::nothrow) Self();
    if (copy != nullptr) copy->CopyMembers(self());
    return copy;
  }

  int AssignFrom(const Object& source) override {
    if (!source.IsKindOf(ClassRecord())) return 0;
    const Self* s = dynamic_cast<const Self*>(&source);
    if (s == nullptr || s == this) return s == this ? 1 : 0;
    this->BeforeAssign();
    self().CopyMembers(*s);
    return 1;
  }

  void Reset() override {
    Self fresh;
    this->BeforeAssign();
    self().CopyMembers(fresh);
  }

  int IsKindOf(const ClassRec& record) const override {
    for (const ClassRec* r = &ClassRecord(); r != nullptr; r = r->base) {
      if (SameClass(*r, record)) return 1;
    }
    return 0;
  }

  void ReadMembers(Stream* stream) override {
    if (stream == nullptr || stream->error != 0) return;
    Base::ReadMembers(stream);
    std::apply([&](auto&... m) { (ReadOne(*stream, m), ...); }, self().Members());
  }

  void WriteMembers(Stream* stream) const override {
    if (stream == nullptr || stream->error != 0) return;
    Base::WriteMembers(stream);
    std::apply([&](const auto&... m) { (WriteOne(*stream, m), ...); }, self().Members());
  }

  // Member-wise copy: texts and buffers deep, shared references shared.
  void CopyMembers(const Self& source) {
    if (&source == this) return;
    Base::CopyMembers(source);
    auto to = self().Members();
    auto from = source.Members();
    CopyAll(to, from, std::make_index_sequence<std::tuple_size_v<decltype(to)>>{});
  }

 private:
  static Object* Create() { return new (std::nothrow) Self(); }
  Self& self() { return static_cast<Self&>(*this); }
  const Self& self() const { return static_cast<const Self&>(*this); }

  template <class T>
  static void ReadOne(Stream& s, T& m) {
    if (s.error == 0) members::Read(s, m);
  }
  template <class T>
  static void WriteOne(Stream& s, const T& m) {
    if (s.error == 0) members::Write(s, m);
  }
  template <class To, class From, size_t... I>
  static void CopyAll(To& to, const From& from, std::index_sequence<I...>) {
    (members::Copy(std::get<I>(to), std::get<I>(from)), ...);
  }
};

// A platform class that only names itself in the chain of bases.
template <class Self, class Base>
class PlatformClass : public Base {
 public:
  using Base::Base;
  static const ClassRec& ClassRecord() {
    static const ClassRec record = MakeClassRec(Self::kClassName, nullptr, &Base::ClassRecord());
    return record;
  }
  const ClassRec& GetClassRecord() const override { return ClassRecord(); }
  int IsKindOf(const ClassRec& record) const override {
    for (const ClassRec* r = &ClassRecord(); r != nullptr; r = r->base) {
      if (SameClass(*r, record)) return 1;
    }
    return 0;
  }
};

}  // namespace plat
