#pragma once
// The number page inside the whole program, logged in as the demo merchant.

#include <algorithm>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "numbers/number_page.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {

class NumbersTest : public RelayTest {
 protected:
  using Page = rg_com_HaoMaKuBuJuLei::rg_ZuJianBuJu_HaoMaKu;

  // The main window on the number page with its tree loaded.
  Page& OpenNumbers() {
    auto& m = OpenMainWindow();
    main_ = &m;
    Click(m.rg_HaoMaKuAnNiu);
    Page& p = m.rg_HaoMaKuYeMian;
    EXPECT_TRUE(WaitUntil([&] { return p.rg_FenLeiShu.NodeCount() == 4 && !NodeText(p, 3).ends_with("()"); }));
    ClearBodies();
    return p;
  }

  static std::string NodeText(Page& p, int32_t node) { return p.rg_FenLeiShu.rg_QuJieDianWenBen(node); }
  // The node whose text begins with name, -1 when none.
  static int32_t NodeOf(Page& p, const std::string& name) {
    for (int32_t i = 0; i < p.rg_FenLeiShu.NodeCount(); ++i) {
      if (NodeText(p, i).rfind(name + "(", 0) == 0) return i;
    }
    return -1;
  }
  // Selects the category node and waits until its first page shows label.
  void SelectCategory(Page& p, const std::string& name, const std::string& label) {
    const int32_t node = NodeOf(p, name);
    ASSERT_GE(node, 0) << name;
    p.rg_FenLeiShu.SelectNode(node);
    ASSERT_TRUE(WaitForPage(p, PageBody(TidOf(name), 0), label));
  }
  // Waits until body was posted and the page label reads label.
  bool WaitForPage(Page& p, const std::string& body, const std::string& label) {
    return WaitUntil([&] {
      const auto all = Bodies();
      return std::find(all.begin(), all.end(), body) != all.end() && p.rg_YeMaBiaoQian.Text() == label;
    });
  }
  size_t Count(const std::string& body) const {
    const auto all = Bodies();
    return static_cast<size_t>(std::count(all.begin(), all.end(), body));
  }

  std::string PageBody(const std::string& tid, int page, const std::string& phone_term = "") const {
    return "type=5001&userkey=" + Key() + "&table=t_numberlist&field=*&condition=agentid=\"" + Agent() +
           "\" and tid=\"" + tid + "\"" + phone_term + "&sort=creationtime ASC&page=" + std::to_string(page) +
           "&num=50";
  }

  // The tid of a category by name, from the server.
  std::string TidOf(const std::string& name) {
    const api::Node rows = ServerRows("t_numberType", "names=\"" + name + "\"");
    return rows.Element(0).Member("tid").Text();
  }
  int CountOn(const std::string& condition) { return ServerRows("t_numberlist", condition).Count(); }
  std::string AddCategoryOnServer(const std::string& name, const std::string& serial) {
    const std::string body = "type=5004&userkey=" + Key() +
                             "&table=t_numberType&field=serialnumber,agentid,names&value=\"" + serial + "\",\"" +
                             Agent() + "\",\"" + name + "\"";
    EXPECT_NE(PostToServer(body).find("\"code\":\"0\""), std::string::npos);
    return TidOf(name);
  }
  void AddNumberOnServer(const std::string& tid, const std::string& phone) {
    const std::string body = "type=5004&userkey=" + Key() +
                             "&table=t_numberlist&field=agentid,tid,phone,names&value=\"" + Agent() + "\",\"" + tid +
                             "\",\"" + phone + "\",\"n\"";
    EXPECT_NE(PostToServer(body).find("\"code\":\"0\""), std::string::npos);
  }

  rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou* main_ = nullptr;
};

}  // namespace brenvo::test
