#pragma once
// The staff page inside the whole program, against the demo merchant's data.

#include <string>
#include <vector>

#include "app/main_window.h"
#include "shell/api/api.h"
#include "staff/staff_page.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {

using rg_com_ZuJianBuJuLei::rg_ZuJianBuJu_RenYuanGuanLi;

class StaffTest : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    if (HasFatalFailure()) return;
    plat::ui::SetTimedBoxTimeout(std::chrono::milliseconds(50));
  }
  void TearDown() override {
    plat::ui::SetTimedBoxTimeout(std::chrono::milliseconds(5000));
    RelayTest::TearDown();
  }

  // The program logged in on the staff page, its tree loaded.
  rg_ZuJianBuJu_RenYuanGuanLi& OpenPage() {
    main_ = &OpenMainWindow();
    rg_ZuJianBuJu_RenYuanGuanLi& page = main_->rg_RenYuanGuanLiYeMian;
    EXPECT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 4; }));
    ClearBodies();
    return page;
  }

  // The tree node of the group called name, -1 when none.
  static int32_t NodeOf(rg_ZuJianBuJu_RenYuanGuanLi& page, const std::string& name) {
    for (int32_t i = 0; i < page.rg_FenZuShuXingKuang.NodeCount(); ++i) {
      if (page.rg_FenZuShuXingKuang.rg_QuJieDianWenBen(i).rfind(name + "(", 0) == 0) return i;
    }
    return -1;
  }
  static std::string NodeText(rg_ZuJianBuJu_RenYuanGuanLi& page, const std::string& name) {
    const int32_t node = NodeOf(page, name);
    return node < 0 ? std::string() : page.rg_FenZuShuXingKuang.rg_QuJieDianWenBen(node);
  }
  // The hid of a group on the server, by name.
  std::string HidOf(const std::string& name) {
    const api::Node rows =
        ServerRows("t_agent_userlist_type", "agentid=\"" + Agent() + "\" and names=\"" + api::Literal(name) + "\"");
    return rows.Count() == 1 ? rows.Element(0).Member("hid").Text() : std::string();
  }
  // Chooses a group in the tree and waits for its staff.
  static void ChooseGroup(rg_ZuJianBuJu_RenYuanGuanLi& page, const std::string& name, int32_t rows) {
    const int32_t node = NodeOf(page, name);
    ASSERT_GE(node, 0) << name;
    page.rg_FenZuShuXingKuang.SelectNode(node);
    ASSERT_TRUE(WaitUntil([&] { return page.rg_RenYuanLieBiaoKuang.rg_QuHangShu() == rows; })) << name;
  }
  // The staff of a group on the server.
  api::Node StaffOf(const std::string& hid) {
    return ServerRows("t_agent_userlist", "agentid=\"" + Agent() + "\" and rtypeid=\"" + hid + "\"");
  }
  // Adds a staff member straight through the server; the new uid.
  std::string AddStaffOnServer(const std::string& hid, const std::string& name, const std::string& phone) {
    const std::string body = "type=5004&userkey=" + Key() +
                             "&table=t_agent_userlist&field=agentid,rtypeid,phone,password,sex,idcard,names,uskey"
                             "&value=\"" +
                             Agent() + "\",\"" + hid + "\",\"" + phone + "\",\"pw1234\",\"0\",\"1101\",\"" +
                             api::Literal(name) + "\",\"K\"";
    EXPECT_NE(PostToServer(body).find("\"code\":\"0\""), std::string::npos) << name;
    const api::Node rows = ServerRows("t_agent_userlist", "agentid=\"" + Agent() + "\" and phone=\"" + phone + "\"");
    return rows.Count() == 1 ? rows.Element(0).Member("uid").Text() : std::string();
  }
  std::string AddGroupOnServer(const std::string& name, const std::string& serial) {
    const std::string body = "type=5004&userkey=" + Key() +
                             "&table=t_agent_userlist_type&field=serialnumber,agentid,names&value=\"" + serial +
                             "\",\"" + Agent() + "\",\"" + api::Literal(name) + "\"";
    EXPECT_NE(PostToServer(body).find("\"code\":\"0\""), std::string::npos) << name;
    return HidOf(name);
  }
  std::string QueryBody(const std::string& table, const std::string& field, const std::string& condition,
                        const std::string& sort) const {
    return "type=5001&userkey=" + Key() + "&table=" + table + "&field=" + field + "&condition=" + condition +
           "&sort=" + sort + "&page=-1&num=0";
  }
  // Raises a frame's GotFocus in code: the page's refresh handler alone. When a
  // user's focus raises it is tested on a real display (tests/display).
  static void RunRefreshHandler(rg_ZuJianBuJu_RenYuanGuanLi& page) {
    page.rg_BeiJingKuang.GotFocus.Raise(&page.rg_BeiJingKuang);
  }

  rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou* main_ = nullptr;
};

}  // namespace brenvo::test
