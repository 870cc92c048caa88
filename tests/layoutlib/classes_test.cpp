/*
 * Checks the layout record classes: their class records and kind tests, the tolerant comparison of
 * ratios, and the deep clone, assignment and reset of a container record. It also checks the
 * registry's member stream round trip, including a cut stream and an impossible record count.
 * FillSample gives a record a container, two rectangles, two ratios and two child handles, and
 * several tests reuse it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "layoutlib/classes.h"

namespace {

using namespace rg_vlk_chx;

void FillSample(rg_zkyshjjg& r) {
  r.container = 0xfeedbeef;
  // child_count is set by hand to 2 to agree with the two rectangles, ratios and children filled
  // below; the loop never sets it.
  r.child_count = 2;
  for (int i = 0; i < 2; ++i) {
    rg_RECT& rect = r.rectangles.AddNew();
    rect.left = i;
    rect.top = -i;
    rect.right = 100 + i;
    rect.bottom = 50;
    rg_wzhhdx& ratio = r.ratios.AddNew();
    ratio.x = 0.1 * i;
    ratio.y = -0.25;
    // A third is not exact in binary, and the round trip below checks that this width survives as
    // a double.
    ratio.width = 1.0 / 3.0;
    ratio.height = -0.5;
  }
  r.children = {0x400001u, 0x400002u};
}

TEST(LayoutClasses, RecordsNameTheirNamespace) {
  EXPECT_EQ(rg_RECT::ClassRecord().name, "rg_vlk_chx::rg_RECT");
  EXPECT_EQ(rg_wzhhdx::ClassRecord().name, "rg_vlk_chx::rg_wzhhdx");
  EXPECT_EQ(rg_zkyshjjg::ClassRecord().name, "rg_vlk_chx::rg_zkyshjjg");
  EXPECT_EQ(rg_kjzkyl::ClassRecord().name, "rg_vlk_chx::rg_kjzkyl");
  EXPECT_EQ(rg_qdl::ClassRecord().name, "rg_vlk_chx::rg_qdl");
  rg_qdl startup;
  // IsKindOf returns an int, 1 or 0, and it follows the base chain: the startup class is a
  // LibraryStartup but not a WindowProgram.
  EXPECT_EQ(startup.IsKindOf(plat::LibraryStartup::ClassRecord()), 1);
  EXPECT_EQ(startup.IsKindOf(plat::WindowProgram::ClassRecord()), 0);
  rg_RECT rect;
  EXPECT_EQ(rect.IsKindOf(plat::Object::ClassRecord()), 1);
  EXPECT_EQ(rect.IsKindOf(plat::LibraryStartup::ClassRecord()), 0);
}

TEST(LayoutClasses, RatiosCompareWithinTolerance) {
  rg_wzhhdx a;
  a.x = 0.5;
  a.y = -0.25;
  std::unique_ptr<plat::Object> b(a.Clone());
  auto& r = static_cast<rg_wzhhdx&>(*b);
  r.x += 0.0000009;
  EXPECT_TRUE(a.Equals(r));
  // 0.0000009 compared equal and 0.0000011 does not, so the tolerance lies between those two.
  r.y -= 0.0000011;
  EXPECT_FALSE(a.Equals(r));
  rg_RECT rect;
  // Comparing with an object of another class gives false, not an error.
  EXPECT_FALSE(a.Equals(rect));
}

TEST(LayoutClasses, RecordCopiesDeeplyAndResets) {
  rg_zkyshjjg r;
  FillSample(r);
  std::unique_ptr<plat::Object> copy(r.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Equals(r));
  r.rectangles[1].right = 7;
  EXPECT_FALSE(copy->Equals(r));
  // The copy keeps 101 after the source changed, which shows the rectangles were copied and not
  // shared.
  EXPECT_EQ(static_cast<rg_zkyshjjg&>(*copy).rectangles[1].right, 101);

  rg_zkyshjjg other;
  EXPECT_EQ(other.AssignFrom(*copy), 1);
  EXPECT_TRUE(other.Equals(*copy));
  other.Reset();
  EXPECT_EQ(other.child_count, 0);
  EXPECT_TRUE(other.rectangles.empty());
  EXPECT_TRUE(other.children.empty());
  rg_RECT rect;
  // AssignFrom returns 0 for a source of another class, against 1 above.
  EXPECT_EQ(rect.AssignFrom(r), 0);
}

TEST(LayoutClasses, RegistryMembersRoundTripAndShortReadFails) {
  rg_kjzkyl reg;
  FillSample(reg.records.AddNew());
  reg.records.AddNew().container = 9;
  plat::MemoryStream out;
  reg.WriteMembers(&out);

  plat::MemoryStream in(out.bytes());
  rg_kjzkyl back;
  back.ReadMembers(&in);
  EXPECT_EQ(in.error, 0);
  EXPECT_TRUE(back.Equals(reg));
  EXPECT_DOUBLE_EQ(back.records[0].ratios[1].width, 1.0 / 3.0);
  EXPECT_EQ(back.records[0].children[0], 0x400001u);
  // Find looks up records by container handle; 0xfeedbeef is the container that FillSample set.
  EXPECT_EQ(back.Find(9), &back.records[1]);
  EXPECT_EQ(back.Find(0xfeedbeef), &back.records[0]);
  EXPECT_EQ(back.Find(10), nullptr);

  std::string cut = out.bytes();
  // Dropping the last three bytes stops the read short, and the stream reports error -3.
  cut.resize(cut.size() - 3);
  plat::MemoryStream short_in(cut);
  rg_kjzkyl partial;
  partial.ReadMembers(&short_in);
  EXPECT_EQ(short_in.error, -3);
}

TEST(LayoutClasses, CorruptCountIsRefusedWithoutAllocating) {
  plat::MemoryStream out;
  plat::members::Write(out, int32_t{0x7fffffff});  // record count
  plat::MemoryStream in(out.bytes());
  rg_kjzkyl reg;
  reg.ReadMembers(&in);
  // A count of 0x7fffffff with nothing after it is refused with -3 and leaves records empty.
  EXPECT_EQ(in.error, -3);
  EXPECT_TRUE(reg.records.empty());
}

}  // namespace
