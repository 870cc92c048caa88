// The brenvo-server executable: its command line, the one "listening on" line,
// the demo data and a clean stop on SIGTERM and SIGINT.
#include <cstdlib>

#include "tests/server/child_process.h"
#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

class Executable : public ServerTest {
 protected:
  int PortOf(const std::string& line) {
    const std::string prefix = "listening on http://127.0.0.1:";
    EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
    return line.size() > prefix.size() ? std::atoi(line.c_str() + prefix.size()) : 0;
  }
  void Use(int port) {
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    client_->set_read_timeout(30, 0);
  }
};

TEST_F(Executable, DemoDataFillsEveryTableAndTheServerStopsCleanly) {
  const std::string db = (dir_ / "exe.db").string();
  const std::vector<std::string> args = {
      "--port", "0", "--db", db, "--demo", "--demo-phone", "13700000000", "--demo-password", "pw123456"};
  Child c = Spawn(args);
  ASSERT_GT(c.pid, 0);
  Use(PortOf(ReadLine(c.out)));
  Session s = Login("13700000000", "pw123456");
  for (const char* table :
       {"t_agent", "t_agent_operator", "t_agent_userlist_type", "t_agent_userlist", "t_numberType", "t_numberlist",
        "t_callplan", "t_callplan_userlist", "t_call_umberlist", "t_message", "t_message_send_userlist",
        "callplanlist_vi", "renyuan", "t_callplan_userlistvi", "renyuanjihuabiao", "tj_renwujihua"}) {
    EXPECT_GT(Count(s, table), 0) << table;
  }
  for (const char* status : {"0", "1", "2"}) {
    EXPECT_GT(Count(s, "t_call_umberlist", std::string(" and status=\"") + status + "\""), 0) << status;
  }
  EXPECT_GT(Count(s, "t_agent_operator", " and types=\"1\""), 0);
  const int numbers = Count(s, "t_numberlist");
  std::string rest;
  EXPECT_EQ(StopWith(c, SIGTERM, &rest), 0);
  EXPECT_EQ(rest, "");  // one line on stdout, nothing more

  // The data stays; a second --demo adds nothing.
  Child again = Spawn(args);
  ASSERT_GT(again.pid, 0);
  Use(PortOf(ReadLine(again.out)));
  Session s2 = Login("13700000000", "pw123456");
  EXPECT_EQ(s2.agentid, s.agentid);
  EXPECT_EQ(Count(s2, "t_numberlist"), numbers);
  EXPECT_EQ(Count(s2, "t_agent"), 1);
  EXPECT_EQ(StopWith(again, SIGINT, &rest), 0);
}

TEST_F(Executable, RefusesABadCommandLine) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--port", "99999"}, {"--port"}, {"--what"}}) {
    Child c = Spawn(args);
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(WaitForExit(c, std::chrono::seconds(30)), 2);
  }
}

}  // namespace
}  // namespace brenvo::server::testing
