/*
 * Builds class records with a name hash, compares records by identity or by hash, length and
 * bytes, and supplies the base Object defaults. The member readers and writers encode integers as
 * 4 little-endian bytes, doubles as 8, and texts and buffers as a signed count followed by bytes.
 * Stream errors are sticky: a short read sets -3, and every later read and write does nothing.
 */
#include "platform/object/object.h"

namespace plat {

// For example, "ab" gives 0*5+97=97, then 97*5+98=583, and 583|1 stays 583. Bytes above 127 add
// negative values with unsigned wraparound. The set low bit means no non-empty name hashes to 0.
int32_t ClassNameHash(std::string_view name) {
  if (name.empty()) return 0;
  uint32_t h = 0;
  for (char c : name) h = h * 5u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return static_cast<int32_t>((h | 1u) & 0x7fffffffu);
}

ClassRec MakeClassRec(std::string_view name, Object* (*creator)(), const ClassRec* base) {
  ClassRec r;
  r.creator = creator;
  r.name = std::string(name);
  r.length = static_cast<int32_t>(name.size());
  r.hash = ClassNameHash(name);
  r.base = base;
  return r;
}

bool SameClass(const ClassRec& a, const ClassRec& b) {
  if (&a == &b) return true;
  // Hash and length are compared first, so memcmp runs only on likely matches and only over a
  // length both names share.
  return a.hash == b.hash && a.length == b.length &&
         std::memcmp(a.name.data(), b.name.data(), static_cast<size_t>(a.length)) == 0;
}

size_t MemoryStream::ReadBytes(void* to, size_t n) {
  // Bounded by the bytes left, so at the end it returns fewer than n, which ReadExact turns into
  // error -3.
  size_t take = std::min(n, bytes_.size() - pos_);
  std::memcpy(to, bytes_.data() + pos_, take);
  pos_ += take;
  return take;
}

const ClassRec& Object::ClassRecord() {
  // No creator and no base: this record ends the chain that Generated::IsKindOf walks.
  static const ClassRec record = MakeClassRec(kClassName, nullptr, nullptr);
  return record;
}

bool Object::Equals(const Object& other) const { return this == &other; }
Object* Object::CreateInstance() const { return nullptr; }
Object* Object::Clone() const { return nullptr; }
int Object::AssignFrom(const Object&) { return 0; }
void Object::Reset() {}

// The base class matches only its own record.
int Object::IsKindOf(const ClassRec& record) const { return SameClass(ClassRecord(), record) ? 1 : 0; }

std::string Object::Describe() const { return "object of class " + GetClassRecord().name; }

void Object::ReadMembers(Stream*) {}
void Object::WriteMembers(Stream*) const {}

namespace members {
namespace {
bool ReadExact(Stream& s, void* to, size_t n) {
  if (s.error != 0) return false;
  if (s.ReadBytes(to, n) != n) {
    s.error = -3;
    return false;
  }
  return true;
}
void WriteInt(Stream& s, int32_t v) {
  // Least significant byte first; for example, 0x01020304 is written as 04 03 02 01.
  unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  s.WriteBytes(b, 4);
}
}  // namespace

void Write(Stream& s, int32_t v) {
  if (s.error == 0) WriteInt(s, v);
}
void Write(Stream& s, const std::string& v) {
  if (s.error != 0) return;
  WriteInt(s, static_cast<int32_t>(v.size()));
  s.WriteBytes(v.data(), v.size());
}
void Write(Stream& s, const std::vector<uint8_t>& v) {
  if (s.error != 0) return;
  WriteInt(s, static_cast<int32_t>(v.size()));
  s.WriteBytes(v.data(), v.size());
}

void Read(Stream& s, int32_t& v) {
  unsigned char b[4];
  if (!ReadExact(s, b, 4)) return;
  // On a failed read v keeps its old value.
  v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

namespace {
template <class Buffer>
void ReadCounted(Stream& s, Buffer& v) {
  int32_t n = 0;
  Read(s, n);
  if (s.error != 0) return;
  // A negative count is treated like a short read.
  if (n < 0) {
    s.error = -3;
    return;
  }
  // Grow as bytes arrive, so a corrupt count cannot make us allocate gigabytes.
  Buffer out;
  char chunk[4096];
  size_t left = static_cast<size_t>(n);
  while (left > 0) {
    size_t want = std::min(left, sizeof chunk);
    if (!ReadExact(s, chunk, want)) return;
    out.insert(out.end(), chunk, chunk + want);
    left -= want;
  }
  // Assigned only after every byte has arrived, so a truncated read leaves v unchanged.
  v = std::move(out);
}
}  // namespace

void WriteDouble(Stream& s, double v) {
  if (s.error != 0) return;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  unsigned char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(bits >> (8 * i));
  s.WriteBytes(b, 8);
}

void Read(Stream& s, double& v) {
  unsigned char b[8];
  if (!ReadExact(s, b, 8)) return;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[i]) << (8 * i);
  std::memcpy(&v, &bits, sizeof v);
}

void Read(Stream& s, uint32_t& v) {
  int32_t x = 0;
  Read(s, x);
  // Reinterprets the signed value; for example, bytes FF FF FF FF read as -1 and become
  // 4294967295.
  if (s.error == 0) v = static_cast<uint32_t>(x);
}

void Read(Stream& s, std::string& v) { ReadCounted(s, v); }
void Read(Stream& s, std::vector<uint8_t>& v) { ReadCounted(s, v); }

}  // namespace members
}  // namespace plat
