/*
 * Checks class records and generated operations on two small classes, with Derived1 extending
 * Base1 and each listing its fields in BRENVO_MEMBERS. Clone, assign, reset, equality and member
 * streaming therefore cover fields at both levels. The last test checks that an event bound
 * through a target stops calling its method once that target is cut.
 */
#include <gtest/gtest.h>

#include "platform/object/event.h"
#include "platform/object/object.h"

namespace {

using plat::ClassNameHash;

class Base1 : public plat::Generated<Base1, plat::Object> {
 public:
  static constexpr const char kClassName[] = "test::Base1";
  int32_t a = 0;
  std::string text;
  BRENVO_MEMBERS(a, text)
};

class Derived1 : public plat::Generated<Derived1, Base1> {
 public:
  static constexpr const char kClassName[] = "test::Derived1";
  std::vector<uint8_t> bytes;
  int32_t b = 0;
  BRENVO_MEMBERS(bytes, b)
};

TEST(ClassRecord, NameHash) {
  EXPECT_EQ(ClassNameHash("a"), 97);
  EXPECT_EQ(ClassNameHash("ab"), 583);
  EXPECT_EQ(ClassNameHash(""), 0);
  // Bytes count as signed: a byte above 0x7f lowers the hash.
  EXPECT_EQ(ClassNameHash("\xE4"), ((-28) | 1) & 0x7fffffff);
}

TEST(ClassRecord, EqualByNameStandsForTheSameClass) {
  // A record built from the name alone, with null pointers, counts as the same class as Base1's
  // own record, and a different name does not. IsKindOf on Derived1 follows the same rule.
  plat::ClassRec copy = plat::MakeClassRec("test::Base1", nullptr, nullptr);
  plat::ClassRec other = plat::MakeClassRec("test::Base2", nullptr, nullptr);
  EXPECT_TRUE(plat::SameClass(copy, Base1::ClassRecord()));
  EXPECT_FALSE(plat::SameClass(other, Base1::ClassRecord()));
  Derived1 d;
  EXPECT_EQ(d.IsKindOf(copy), 1);
  EXPECT_EQ(d.IsKindOf(other), 0);
}

TEST(ClassRecord, IsKindOfFollowsTheChain) {
  Derived1 d;
  Base1 b;
  EXPECT_EQ(d.IsKindOf(Derived1::ClassRecord()), 1);
  EXPECT_EQ(d.IsKindOf(Base1::ClassRecord()), 1);
  EXPECT_EQ(d.IsKindOf(plat::Object::ClassRecord()), 1);
  EXPECT_EQ(b.IsKindOf(Derived1::ClassRecord()), 0);
}

TEST(GeneratedOperations, CloneAssignResetEquals) {
  Derived1 d;
  d.a = 7;
  d.text = "号码";
  d.bytes = {1, 2};
  d.b = -3;
  std::unique_ptr<plat::Object> c(d.Clone());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Equals(d));
  d.text = "changed";
  EXPECT_FALSE(c->Equals(d));  // deep copy

  Base1 b;
  // AssignFrom returns 0 and changes nothing when the source is not of the target's kind.
  // Assigning a Derived1 to a Base1 copies the Base1 fields.
  EXPECT_EQ(d.AssignFrom(b), 0);  // a Base1 is not a Derived1
  EXPECT_EQ(d.text, "changed");
  EXPECT_EQ(b.AssignFrom(d), 1);
  EXPECT_EQ(b.text, "changed");

  d.Reset();
  EXPECT_EQ(d.a, 0);
  EXPECT_TRUE(d.bytes.empty());
}

TEST(GeneratedOperations, MembersRoundTripAndShortReadFails) {
  Derived1 d;
  d.a = 0x01020304;
  d.text = "文本";
  d.bytes = {9};
  d.b = -1;
  plat::MemoryStream out;
  d.WriteMembers(&out);
  plat::MemoryStream in(out.bytes());
  Derived1 e;
  e.ReadMembers(&in);
  EXPECT_EQ(in.error, 0);
  EXPECT_TRUE(e.Equals(d));

  // Dropping the last byte makes the read fail with error -3.
  plat::MemoryStream cut(out.bytes().substr(0, out.bytes().size() - 1));
  Derived1 f;
  f.ReadMembers(&cut);
  EXPECT_EQ(cut.error, -3);

  f.ReadMembers(nullptr);  // absent stream: nothing happens
}

struct Listener : plat::Object {
  int calls = 0;
  int32_t OnEvent(plat::Object*, int32_t x) {
    calls += x;
    return 5;
  }
};

TEST(Events, NothingIsCalledOnceTheTargetIsCut) {
  Listener l;
  plat::OwnTarget target(&l);
  // -1 is the result Raise returns when no bound method is called.
  plat::Event<int32_t, int32_t> ev(-1);
  ev.BindMethod<&Listener::OnEvent>(&l, target.get());
  EXPECT_EQ(ev.Raise(nullptr, 2), 5);
  EXPECT_EQ(l.calls, 2);
  target.Cut();
  EXPECT_EQ(ev.Raise(nullptr, 2), -1);  // default result
  EXPECT_EQ(l.calls, 2);
}

}  // namespace
