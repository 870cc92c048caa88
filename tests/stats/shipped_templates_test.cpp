// The shipped report templates read against the statistics' report kinds.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/report/core.h"
#include "stats/report_data.h"

namespace {

using report::ParseTemplate;

// The members each report kind puts into a row.
const std::set<std::string> kPlanMembers = {"callpnames", "sxtime", "renming", "znum", "ywanc", "wwcnum", "wanchengl"};
// Together with the plan set, this lists the members a template of each kind may name.
const std::set<std::string> kGroupMembers = {"rentype_names", "ren_names",    "jihua_names",     "jihua_time",
                                             "hao_zongshu",   "hao_wancheng", "hao_weiwancheng", "hao_wanchenglv"};

TEST(ShippedTemplates, EveryTemplateParsesAndNamesOnlyMembersOfItsKind) {
  int seen = 0;
  // Every entry in the template directory is read, so the count check at the end fails if any file
  // is added or removed.
  for (const auto& entry : std::filesystem::directory_iterator(BRENVO_REPORT_DIR)) {
    const std::string name = entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string error;
    auto t = ParseTemplate(s.str(), &error);
    ASSERT_TRUE(t) << name << ": " << error;
    // Each template must read its rows from "tb1", the key under which the builder writes its
    // data.
    EXPECT_EQ(t->data_member, "tb1") << name;
    using rg_com_ShuJuTongJi::rg_BaoBiaoZhongLei;
    // The kind is chosen from the file name, with the same markers the builder uses.
    const rg_BaoBiaoZhongLei kind = rg_com_ShuJuTongJi::rg_BaoBiaoLeiXing(name);
    ASSERT_NE(kind, rg_BaoBiaoZhongLei::kNone) << name;
    const auto& members = kind == rg_BaoBiaoZhongLei::kJiHua ? kPlanMembers : kGroupMembers;
    std::set<std::string> fields;
    for (const auto& c : t->columns) {
      EXPECT_EQ(members.count(c.field), 1u) << name << ": " << c.field;
      fields.insert(c.field);
    }
    // Each field must belong to its kind, and every member of the kind must appear in some column.
    EXPECT_EQ(fields, members) << name << " leaves out a member";
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

}  // namespace
