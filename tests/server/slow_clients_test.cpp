// Clients that send part of a request and stop must not hold the server's
// workers: others are answered meanwhile, and the stalled ones are dropped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

class SlowClients : public ServerTest {
 protected:
  void SetUp() override {}  // each test starts its own server

  int Connect() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
  static void SendAll(int fd, const std::string& text) {
    ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }
  // True once the server has given up on the connection: it closed it, or
  // answered it with an error before closing.
  static bool Dropped(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }
};

TEST_F(SlowClients, StalledConnectionsNeitherDelayOthersNorStay) {
  Options o;
  o.read_timeout = std::chrono::seconds(4);  // long enough for a slow build to answer first
  StartServer(o);

  // Half of them stop inside their headers, half inside their body.
  std::vector<int> stalled;
  for (int i = 0; i < 60; ++i) {
    int fd = Connect();
    stalled.push_back(fd);
    if (i % 2) {
      SendAll(fd, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Ty");
    } else {
      SendAll(fd,
              "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 40\r\n\r\ntype=9999&u=xx");
    }
  }

  Json::Value r = Post("type=9999&u=xxxxxx");
  EXPECT_EQ(Code(r, "9999"), "0");
  // Answered before any stalled connection reached its time-out.
  int dropped_early = 0;
  for (int fd : stalled) dropped_early += Dropped(fd);
  EXPECT_EQ(dropped_early, 0);

  // Every stalled connection is dropped, well before a generous deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::vector<bool> gone(stalled.size(), false);
  size_t left = stalled.size();
  while (left > 0 && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> fds;
    for (size_t i = 0; i < stalled.size(); ++i) {
      if (!gone[i]) fds.push_back({stalled[i], POLLIN, 0});
    }
    poll(fds.data(), fds.size(), 200);
    for (size_t i = 0; i < stalled.size(); ++i) {
      if (!gone[i] && Dropped(stalled[i])) {
        gone[i] = true;
        --left;
      }
    }
  }
  EXPECT_EQ(left, 0u);
  for (int fd : stalled) close(fd);
  EXPECT_EQ(Code(Post("type=9999&u=xxxxxx"), "9999"), "0");
}

TEST_F(SlowClients, ABodyCutShortIsNeverCarriedOut) {
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "分类");
  ImportNumbers(s, tid, 5);
  std::string bid = Rows(s, "t_numberlist")[0]["bid"].asString();
  // Its first part alone would delete every number of the merchant.
  const std::string body = "type=5003&userkey=" + s.key + "&table=t_numberlist&condition=agentid=\"" + s.agentid +
                           "\" and bid=\"" + bid + "\"";
  const std::string cut = body.substr(0, body.find(" and bid"));
  int fd = Connect();
  SendAll(fd, "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + cut);
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 60000), 1);  // the server gives up on it
  char buf[4096];
  std::string reply(buf, static_cast<size_t>(std::max<ssize_t>(0, recv(fd, buf, sizeof buf, 0))));
  close(fd);
  EXPECT_EQ(reply.find("删除成功"), std::string::npos) << reply;
  EXPECT_EQ(Count(s, "t_numberlist"), 5);
}

}  // namespace
}  // namespace brenvo::server::testing
