#pragma once
// The task-plan page and its dialogs against the in-process server: rows put
// straight into the server's database, the tree read back by node.

#include <sqlite3.h>

#include <QDateEdit>

#include <string>
#include <vector>

#include "plans/plan_common.h"
#include "plans/plan_page.h"
#include "platform/ui/click.h"
#include "platform/ui/native.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {

using rg_com_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua;

class PlansTest : public RelayTest {
 protected:
  // Runs SQL on the server's database, past every rule of the server.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "server.db").string().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // A merchant of its own, with nothing in it.
  void SignUp(const std::string& phone, const std::string& password) {
    const std::string reply =
        PostToServer("type=1001&phone=" + phone + "&password=" + password +
                     "&names=shop01&address=addr01&tel=" + phone + "&creditnumber=110101199001011234");
    ASSERT_NE(reply.find("\"code\":\"0\""), std::string::npos) << reply;
  }

  // Shows the plan page and waits until its tree has loaded once.
  rg_ZuJianBuJu_RenWuJiHua& ShowPlans(rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou& main) {
    ClearBodies();
    Click(main.rg_RenWuJiHuaAnNiu);
    auto& page = main.rg_RenWuJiHuaYeMian;
    EXPECT_TRUE(WaitUntil([&] { return !BodiesStartingWith("type=5001").empty(); }));
    WaitForIdleTree(page);
    return page;
  }

  // Waits until the tree shows every plan and every staff entry the server has.
  void WaitForIdleTree(rg_ZuJianBuJu_RenWuJiHua& page) {
    const api::Node plans = ServerRows("t_callplan", "agentid=\"" + Agent() + "\"");
    int32_t expected = plans.IsArray() ? plans.Count() : 0;
    for (const api::Node plan : plans.Elements()) {
      const std::string kid = plan.Member("kid").Text();
      const api::Node staff = ServerRows("callplanlist_vi", "agentid=\"" + Agent() + "\" and kid=\"" + kid + "\"");
      expected += staff.IsArray() ? staff.Count() : 0;
    }
    EXPECT_TRUE(WaitUntil([&] {
      return page.rg_JiHuaShu.NodeCount() == expected && page.Nodes().size() == static_cast<size_t>(expected);
    })) << "nodes "
        << page.rg_JiHuaShu.NodeCount() << " of " << expected;
  }

  static std::vector<std::string> TreeTexts(rg_ZuJianBuJu_RenWuJiHua& page) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < page.rg_JiHuaShu.NodeCount(); ++i) out.push_back(page.rg_JiHuaShu.rg_QuJieDianWenBen(i));
    return out;
  }
  static int32_t NodeIndex(rg_ZuJianBuJu_RenWuJiHua& page, const std::string& text, int32_t after = -1) {
    for (int32_t i = after + 1; i < page.rg_JiHuaShu.NodeCount(); ++i) {
      if (page.rg_JiHuaShu.rg_QuJieDianWenBen(i) == text) return i;
    }
    return -1;
  }

  // Moves a date box's value as a user picking a day would.
  static void PickDate(plat::ui::DateBox& box, int y, int m, int d) {
    auto* edit = qobject_cast<QDateEdit*>(plat::ui::detail::Access::Native(box));
    ASSERT_NE(edit, nullptr);
    edit->setDate(QDate(y, m, d));
  }

  // The number of rows of a table matching condition (the session's merchant).
  int32_t CountRows(const std::string& table, const std::string& condition) {
    const api::Node rows = ServerRows(table, "agentid=\"" + Agent() + "\" and " + condition);
    return rows.IsArray() ? rows.Count() : -1;
  }
};

}  // namespace brenvo::test
