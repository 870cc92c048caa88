// Clients that send a request slowly, or part of one and stop, must not hold
// the server's workers: others are answered meanwhile, and the slow ones are
// dropped once their request has taken longer than its bound.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/server/raw_http.h"
#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

class SlowClients : public ServerTest {
 protected:
  void SetUp() override {}  // each test starts its own server
};

TEST_F(SlowClients, TricklingAndStalledClientsHoldNoWorkerAndAreDroppedWithinTheBound) {
  Options o;
  o.http.workers = 4;  // far fewer than the slow clients
  o.http.head_timeout = std::chrono::seconds(5);
  o.http.grace = std::chrono::seconds(5);
  StartServer(o);
  Session s = NewMerchant("13800000001");

  // 200 clients: a third send their head a byte a second, a third their body,
  // and a third stop inside their head or body and send nothing more.
  constexpr int kClients = 200;
  std::vector<int> fds;
  for (int i = 0; i < kClients; ++i) {
    int fd = ConnectTo(port_);
    fds.push_back(fd);
    const bool in_body = i % 3 == 1 || (i % 3 == 2 && i % 2 == 1);
    ASSERT_TRUE(
        SendAll(fd, in_body ? PostHead(100000) + "type=9999&u=" : "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: "));
  }
  std::vector<std::atomic<bool>> answered(kClients);
  // Sends a byte a second to each trickling client not answered yet, until it goes.
  struct Trickler {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;
    ~Trickler() {
      {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
      }
      cv.notify_all();
      if (thread.joinable()) thread.join();
    }
  } trickler;
  trickler.thread = std::thread([&] {
    std::unique_lock<std::mutex> lock(trickler.m);
    while (!trickler.stop) {
      for (int i = 0; i < kClients; ++i) {
        if (i % 3 != 2 && !answered[i]) send(fds[i], "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      trickler.cv.wait_for(lock, std::chrono::seconds(1), [&] { return trickler.stop; });
    }
  });

  // Ordinary requests are answered meanwhile, within a bound far below the
  // slow clients' own.
  client_->set_read_timeout(10, 0);
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
  EXPECT_EQ(Code(Query(s, "t_agent_operator", "COUNT(*)", "agentid=\"" + s.agentid + "\""), "5001"), "0");
  int dropped_early = 0;
  for (int fd : fds) dropped_early += Dropped(fd);
  EXPECT_EQ(dropped_early, 0);

  // Every slow client is answered and dropped, those still sending included.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int left = kClients, timed_out = 0;
  while (left > 0 && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> polls;
    for (int i = 0; i < kClients; ++i) {
      if (!answered[i]) polls.push_back({fds[i], POLLIN, 0});
    }
    poll(polls.data(), polls.size(), 200);
    for (int i = 0; i < kClients; ++i) {
      if (answered[i] || !Dropped(fds[i])) continue;
      RawReply r = ReadReply(fds[i]);
      timed_out += r.status == 408 && Code(ParseJson(r.body), "0") == "1";
      answered[i] = true;
      --left;
    }
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(timed_out, kClients);
  for (int fd : fds) close(fd);
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
}

TEST_F(SlowClients, ABodyCutShortIsNeverCarriedOut) {
  Options o;
  o.http.grace = std::chrono::seconds(2);
  StartServer(o);
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "分类");
  ImportNumbers(s, tid, 5);
  std::string bid = Rows(s, "t_numberlist")[0]["bid"].asString();
  // Its first part alone would delete every number of the merchant.
  const std::string body = "type=5003&userkey=" + s.key + "&table=t_numberlist&condition=agentid=\"" + s.agentid +
                           "\" and bid=\"" + bid + "\"";
  const std::string cut = body.substr(0, body.find(" and bid"));
  int fd = ConnectTo(port_);
  SendAll(fd,
          "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
          "Content-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + cut);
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
