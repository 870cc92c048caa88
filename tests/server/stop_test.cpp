// How the server stops, and the limits of the system it runs under: a stop
// answers every request it handled and reads no other; a closed terminal stops
// it as SIGTERM does; a file-size limit reads as a full disk; a low descriptor
// limit still leaves room for files.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "server/http_front.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_fixture.h"
#include "tests/server/told.h"
#include "tests/support/child_process.h"
#include "tests/support/gate.h"

namespace brenvo::server::testing {
namespace {

using brenvo::test::Child;
using brenvo::test::Gate;
using brenvo::test::ReadLine;
using brenvo::test::Spawn;
using brenvo::test::StopWith;
using brenvo::test::WaitForExit;
using Clock = std::chrono::steady_clock;

// Whether done() holds within the deadline, asked every few milliseconds.
bool Eventually(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(30)) {
  const auto end = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A handler whose requests with the body "hold" wait, once they are being
// handled, until they are let go.
class HeldHandler {
 public:
  // The reply to "reply": far more than a small receive window holds, and
  // little enough for the server's side of a loopback connection to take in one
  // send.
  static constexpr size_t kReply = size_t{64} << 10;

  HttpHandler handler() {
    HttpHandler h;
    h.early = [this](const HttpHead&) {
      std::lock_guard<std::mutex> lock(m_);
      ++heads_;
      return HeadVerdict{};
    };
    h.handle = [this](HttpRequest& request) -> HttpReply {
      std::unique_lock<std::mutex> lock(m_);
      handled_.push_back(request.body);
      if (request.body == "large") return HttpReply{200, std::string(size_t{16} << 20, 'x')};
      if (request.body == "reply") return HttpReply{200, std::string(kReply, 'y')};
      if (request.body != "hold") return HttpReply{200, "served"};
      holding_ = true;
      cv_.notify_all();
      cv_.wait(lock, [this] { return released_; });
      return HttpReply{200, "stored"};
    };
    h.refusal = [](const HttpHead*, int status, RefusalKind) { return "refused " + std::to_string(status); };
    return h;
  }
  bool WaitUntilHolding() {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [this] { return holding_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }
  std::vector<std::string> handled() {
    std::lock_guard<std::mutex> lock(m_);
    return handled_;
  }
  // How many heads of requests to "/" have come.
  int heads() {
    std::lock_guard<std::mutex> lock(m_);
    return heads_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool holding_ = false, released_ = false;
  int heads_ = 0;
  std::vector<std::string> handled_;
};

// At a stop the front reads nothing more: an idle connection whose client has
// every byte of its replies, and one whose head is coming that never had a
// reply, close at once, and a request that came whole but that no worker took
// is never handled. A request being handled finishes, and its reply is written
// before its connection ends in order.
TEST(FrontStop, WritesTheReplyOfARequestBeingHandledAndReadsNothingMore) {
  HeldHandler held;
  const UploadFolder folder("");  // a private folder of its own, removed when done
  HttpLimits limits;
  limits.workers = 1;  // so that a second request waits for a worker
  HttpFront front(limits, held.handler(), folder.path());
  const int port = front.Start("127.0.0.1", 0);

  const int idle = ConnectTo(port);  // between two requests of a keep-alive client
  ASSERT_TRUE(SendAll(idle, PostHead(2) + "ok"));
  ASSERT_EQ(ReadReply(idle).body, "served");
  const int holding = ConnectTo(port);
  ASSERT_TRUE(SendAll(holding, PostHead(4) + "hold"));
  ASSERT_TRUE(held.WaitUntilHolding());
  const int queued = ConnectTo(port);
  ASSERT_TRUE(SendAll(queued, PostHead(6) + "queued"));
  const int coming = ConnectTo(port);
  ASSERT_TRUE(SendAll(coming, "POST / HTTP/1.1\r\nContent-"));

  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    front.Stop();
    stopped = true;
  });
  // The stop waits for the request being handled; meanwhile it reads nothing.
  EXPECT_TRUE(ClosedWithin(idle, std::chrono::seconds(10))) << "an idle connection stayed open at the stop";
  EXPECT_TRUE(ClosedWithin(coming, std::chrono::seconds(10))) << "a head still coming was read on at the stop";
  EXPECT_FALSE(stopped);
  held.Release();
  const RawReply reply = ReadReply(holding, std::chrono::seconds(10));
  EXPECT_EQ(reply.status, 200) << "the reply of a request handled at the stop was not written";
  EXPECT_EQ(reply.body, "stored");
  EXPECT_TRUE(EndsInOrderWithin(holding, std::chrono::seconds(10)));
  EXPECT_EQ(ReadReply(queued, std::chrono::seconds(10)).status, 0);
  stopper.join();
  EXPECT_EQ(held.handled(), (std::vector<std::string>{"ok", "hold"}));
  for (int fd : {idle, holding, queued, coming}) close(fd);
}

// A client that pipelines and reads slowly may still be owed bytes of its
// replies when the stop finds its next request begun, coming in part, or whole
// and waiting for a worker. What it sends during the stop is read and dropped,
// so that it cannot reset the connection: it reads every reply of a request
// that was handled, and then the end, in order, and its next request is never
// handled.
TEST(FrontStop, APipeliningClientReadsEveryReplyOfARequestHandledWhateverItSendsDuringTheStop) {
  struct Case {
    const char* name;
    std::string before, during;  // of the next request, before the stop and during it
    int heads;                   // of its heads, those that come whole before the stop
  };
  const Case cases[] = {
      {"its next head begun", "POST / HTTP/1.1\r\nContent-", "Length: 2\r\n\r\nok" + PostHead(2) + "ok", 0},
      {"its next body coming", PostHead(6) + "que", "ued" + PostHead(2) + "ok", 1},
      {"its next request whole, no worker free", PostHead(6) + "queued", PostHead(2) + "ok", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldHandler held;
    const UploadFolder folder("");
    HttpLimits limits;
    limits.workers = 1;  // so that a next request waits for a worker
    HttpFront front(limits, held.handler(), folder.path());
    const int port = front.Start("127.0.0.1", 0);
    // The held request goes however the case ends, before the front stops.
    struct Release {
      HeldHandler& held;
      ~Release() { held.Release(); }
    } release{held};

    const int pipelining = ConnectTo(port, 4096);  // reads nothing until the stop
    ASSERT_TRUE(SendAll(pipelining, PostHead(5) + "reply"));
    pollfd arrived{pipelining, POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 30000), 1) << "no reply came";
    const int holding = ConnectTo(port);
    ASSERT_TRUE(SendAll(holding, PostHead(4) + "hold"));
    ASSERT_TRUE(held.WaitUntilHolding());
    ASSERT_TRUE(SendAll(pipelining, c.before));
    ASSERT_TRUE(Eventually([&] { return held.heads() == 2 + c.heads; })) << "the next head was not read";
    const int idle = ConnectTo(port);

    std::thread stopper([&] { front.Stop(); });
    EXPECT_TRUE(ClosedWithin(idle, std::chrono::seconds(10))) << "the stop did not begin";
    EXPECT_TRUE(SendAll(pipelining, c.during));
    std::string pending;
    const RawReply reply = ReadReply(pipelining, pending, std::chrono::seconds(10));
    EXPECT_TRUE(reply.status == 200 && reply.body.size() == HeldHandler::kReply)
        << "the reply of a request handled was taken back: " << pending.size() << " of its bytes came";
    std::string extra;
    EXPECT_TRUE(EndsInOrderWithin(pipelining, std::chrono::seconds(10), &extra));
    if (reply.status == 200) {
      EXPECT_EQ(pending + extra, "") << "a request sent during the stop was answered";
    }
    held.Release();
    EXPECT_EQ(ReadReply(holding, std::chrono::seconds(10)).body, "stored");
    stopper.join();
    EXPECT_EQ(held.handled(), (std::vector<std::string>{"reply", "hold"}));
    for (int fd : {pipelining, holding, idle}) close(fd);
  }
}

// A reply whose client does not read it holds the stop for kStopWrite, no
// longer: the server goes on to its end.
TEST(FrontStop, AReplyNobodyReadsHoldsTheStopForItsBoundOnly) {
  HeldHandler held;
  const UploadFolder folder("");
  HttpFront front(HttpLimits{}, held.handler(), folder.path());
  const int port = front.Start("127.0.0.1", 0);
  const int reader = ConnectTo(port, 4096);  // reads nothing of a reply of 16 MiB
  ASSERT_TRUE(SendAll(reader, PostHead(5) + "large"));
  ASSERT_TRUE(Eventually([&] { return !held.handled().empty(); }));

  const auto start = Clock::now();
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    front.Stop();
    stopped = true;
  });
  const bool in_time = Eventually([&] { return stopped.load(); }, HttpFront::kStopWrite + std::chrono::seconds(5));
  const auto took = Clock::now() - start;
  if (!in_time) {
    // Read the reply, so that the stop ends, before failing.
    while (ReadReply(reader, std::chrono::seconds(1)).status != 0) {
    }
  }
  stopper.join();
  EXPECT_TRUE(in_time) << "the stop waited past its bound for a client that reads nothing";
  EXPECT_GE(took, HttpFront::kStopWrite - std::chrono::milliseconds(100)) << "the stop did not wait for the reply";
  close(reader);
}

class Stop : public ServerTest {
 protected:
  Json::Value Progress(const Session& s, const std::string& key) {
    return Post("type=6002&userkey=" + s.key + "&user_filekey=" + key);
  }
};

// Writers insert on connections of their own while the server stops: every row
// stored was answered to its client, and every row answered is stored.
TEST_F(Stop, EveryRowStoredBeforeAStopWasAnsweredToItsClient) {
  Session s = NewMerchant("13800000001");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("stop " + std::to_string(round));
    if (round > 0) s = Login("13800000001", "secret123");
    const std::string prefix = "r" + std::to_string(round) + "w";
    std::mutex m;
    std::set<std::string> answered;
    std::atomic<int> answers{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 48; ++w) {
      writers.emplace_back([&, w, port = port_] {
        const int fd = brenvo::test::ConnectTo(port);
        std::string pending;
        for (int n = 0; fd >= 0; ++n) {
          const std::string name = prefix + std::to_string(w) + "n" + std::to_string(n);
          const std::string serial = std::to_string(1800000000000 + round * 10000000 + w * 100000 + n);
          const std::string body = "type=5004&userkey=" + s.key +
                                   "&table=t_numberType&field=serialnumber,agentid,names&value=\"" + serial + "\",\"" +
                                   s.agentid + "\",\"" + name + "\"";
          if (!SendAll(fd, PostHead(body.size()) + body)) break;
          const RawReply r = ReadReply(fd, pending);
          if (r.status == 0) break;  // the stop closed the connection
          const Json::Value reply = ParseJson(r.body);
          if (Code(reply, "5004") != "0") {
            ADD_FAILURE() << name << ": " << r.body;
            break;
          }
          std::lock_guard<std::mutex> lock(m);
          answered.insert(name);
          ++answers;
        }
        if (fd >= 0) close(fd);
      });
    }
    EXPECT_TRUE(Eventually([&] { return answers >= 200; })) << "the writers did not get going";
    RestartServer();
    for (auto& t : writers) t.join();
    std::set<std::string> stored;
    for (const std::string& name : Sql("SELECT names FROM t_numberType WHERE names LIKE '" + prefix + "%'")) {
      stored.insert(name);
    }
    std::vector<std::string> unanswered, lost;
    std::set_difference(stored.begin(), stored.end(), answered.begin(), answered.end(), std::back_inserter(unanswered));
    std::set_difference(answered.begin(), answered.end(), stored.begin(), stored.end(), std::back_inserter(lost));
    EXPECT_TRUE(unanswered.empty()) << unanswered.size() << " rows stored whose clients got no reply, such as "
                                    << unanswered.front();
    EXPECT_TRUE(lost.empty()) << lost.size() << " rows answered as stored are not, such as " << lost.front();
  }
}

// Holds each write that changes a row, inside SQLite and so under the service's
// database lock, at the gate until it opens.
void HoldRowChangesAt(Service& service, Gate& gate) {
  service.UseConnectionForTests([&gate](sqlite3* db) {
    sqlite3_update_hook(
        db, [](void* at, int, const char*, const char*, sqlite3_int64) { static_cast<Gate*>(at)->Wait(); }, &gate);
  });
}

// A stop waits only for the requests in progress: writes that wait for the
// database when it begins are not handled (nothing of them is stored, and their
// clients get no reply, so that they may send them again), while the write that
// holds the database runs to its end and is answered.
TEST_F(Stop, WritesWaitingForTheDatabaseAtAStopAreNotHandled) {
  const Session s = NewMerchant("13800000001");
  auto insert = [&](const std::string& name) {
    const std::string body = "type=5004&userkey=" + s.key + "&table=t_numberType&field=serialnumber,agentid,names" +
                             "&value=\"" + NextSerial() + "\",\"" + s.agentid + "\",\"" + name + "\"";
    return PostHead(body.size()) + body;
  };
  Gate gate;
  HoldRowChangesAt(server_.service(), gate);
  // The gate opens however the test ends, before the server stops.
  struct Open {
    Gate& gate;
    ~Open() { gate.Open(); }
  } open{gate};
  const int holder = ConnectTo(port_);
  ASSERT_TRUE(SendAll(holder, insert("holder")));
  ASSERT_TRUE(Eventually([&] { return gate.Arrived() == 1; })) << "the write did not reach the database";
  constexpr int kQueued = 8;
  std::vector<int> queued;
  for (int i = 0; i < kQueued; ++i) {
    queued.push_back(ConnectTo(port_));
    ASSERT_TRUE(SendAll(queued.back(), insert("queued" + std::to_string(i))));
  }
  ASSERT_TRUE(Eventually([&] { return server_.service().DatabaseWaitersForTests() == kQueued; }))
      << server_.service().DatabaseWaitersForTests() << " writes wait for the database";
  const int idle = ConnectTo(port_);

  Clock::time_point stopped;
  std::thread stopper([&] {
    server_.Stop();
    stopped = Clock::now();
  });
  EXPECT_TRUE(ClosedWithin(idle, std::chrono::seconds(10))) << "the stop did not begin";
  const auto released = Clock::now();
  gate.Open();
  const RawReply held = ReadReply(holder, std::chrono::seconds(10));
  EXPECT_EQ(Msg(ParseJson(held.body), "5004"), "添加成功");
  for (int fd : queued) {
    const RawReply r = ReadReply(fd, std::chrono::seconds(10));
    EXPECT_EQ(r.status, 0) << "a write that waited for the database at the stop was answered: " << r.body;
  }
  stopper.join();
  EXPECT_LE(stopped - released, HttpFront::kStopWrite + std::chrono::seconds(2));
  EXPECT_EQ(Sql("SELECT names FROM t_numberType WHERE names = 'holder' OR names LIKE 'queued%'"),
            std::vector<std::string>{"holder"});
  for (int fd : queued) close(fd);
  for (int fd : {holder, idle}) close(fd);
}

// SIGHUP (the terminal the server ran in was closed) stops it as SIGTERM does:
// an import running is recorded as interrupted, and held uploads go, also
// those of a database in memory, which live under TMPDIR.
TEST_F(Stop, AClosedTerminalStopsItAsSigtermDoes) {
  const std::filesystem::path tmp = dir_ / "tmp";
  for (const std::string& db : {(dir_ / "hup.db").string(), std::string(":memory:")}) {
    SCOPED_TRACE(db);
    std::filesystem::create_directories(tmp);
    Child c = Spawn("/usr/bin/env", {"TMPDIR=" + tmp.string(), BRENVO_SERVER_EXE, "--port", "0", "--db", db, "--demo"});
    ASSERT_GT(c.pid, 0);
    Use(PortOf(ReadLine(c.out)));
    const Options demo;
    const Session s = Login(demo.demo_phone, demo.demo_password);
    const std::string tid = Rows(s, "t_numberType")[0]["tid"].asString();
    // An import that runs in the background, and an upload held for a start.
    const std::string importing = Msg(Upload(Items(100000), s.key), "up");
    EXPECT_EQ(Msg(Start(importing, tid), "6001"), "开始导入100000个号码");
    EXPECT_EQ(Code(Upload(Items(10), s.key), "up"), "0");
    std::string err;
    kill(c.pid, SIGHUP);
    EXPECT_EQ(WaitForExit(c, std::chrono::seconds(30), nullptr, &err), 0) << err;
    if (db == ":memory:") {
      EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "a held upload stayed under TMPDIR";
      continue;
    }
    EXPECT_FALSE(std::filesystem::exists(db + ".uploads")) << "held uploads stayed";
    // The next server tells how far the import came, or that it finished.
    Child again = Spawn(BRENVO_SERVER_EXE, {"--port", "0", "--db", db});
    ASSERT_GT(again.pid, 0);
    Use(PortOf(ReadLine(again.out)));
    const Session after = Login(demo.demo_phone, demo.demo_password);
    const std::string msg = Msg(Progress(after, importing), "6002");
    EXPECT_TRUE(msg.starts_with("服务器停止,导入已中断,已导入") || msg.starts_with("导入完成,成功导入100000个号码"))
        << msg;
    EXPECT_EQ(StopWith(again, SIGTERM), 0);
  }
}

// Started with SIGHUP ignored (nohup), the server keeps it so: a closed terminal
// leaves it serving.
TEST_F(Stop, ServerStartedUnderNohupKeepsServingWhenItsTerminalCloses) {
  Child c = Spawn("/usr/bin/nohup", {BRENVO_SERVER_EXE, "--port", "0", "--db", (dir_ / "nohup.db").string(), "--demo"});
  ASSERT_GT(c.pid, 0);
  Use(PortOf(ReadLine(c.out)));
  kill(c.pid, SIGHUP);
  const Options demo;
  const Session s = Login(demo.demo_phone, demo.demo_password);
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
  EXPECT_GT(Count(s, "t_numberlist"), 0);
  EXPECT_EQ(waitpid(c.pid, nullptr, WNOHANG), 0) << "it ended";
  EXPECT_EQ(StopWith(c, SIGTERM), 0);
}

// Under a file-size limit (ulimit -f), a write past it fails as on a full disk,
// and the server goes on: an upload larger than the limit is refused as one the
// disk has no room for, and an import whose database outgrows it fails so.
TEST_F(Stop, AFileSizeLimitReadsAsAFullDisk) {
  const std::string db = (dir_ / "limited.db").string();
  constexpr size_t kLimit = size_t{5} << 19;  // 2.5 MiB: the demo database fits, an import of 100 000 does not
  Child c = Spawn("/usr/bin/prlimit",
                  {"--fsize=" + std::to_string(kLimit), "--", BRENVO_SERVER_EXE, "--port", "0", "--db", db, "--demo"});
  ASSERT_GT(c.pid, 0);
  const int port = PortOf(ReadLine(c.out));
  Use(port);
  const Options demo;
  const Session s = Login(demo.demo_phone, demo.demo_password);

  const RawReply upload = brenvo::test::UploadFromSmallBuffer(port, s.key, kLimit + (size_t{1} << 20));
  EXPECT_EQ(upload.status, 507);
  EXPECT_EQ(Msg(ParseJson(upload.body), "up"), "服务器磁盘空间不足,无法保存上传的文件");

  const std::string items = Items(100000);
  ASSERT_LT(items.size(), kLimit);
  const std::string key = Msg(Upload(items, s.key), "up");
  const std::string tid = Rows(s, "t_numberType")[0]["tid"].asString();
  EXPECT_EQ(Msg(Start(key, tid), "6001"), "开始导入100000个号码");
  Json::Value progress;
  EXPECT_TRUE(Eventually([&] {
    progress = Progress(s, key);
    return Code(progress, "6002") != "0" || Msg(progress, "6002").starts_with("导入完成");
  }));
  const std::string msg = Msg(progress, "6002");
  EXPECT_TRUE(msg.starts_with("导入失败,已导入") && msg.ends_with("个号码: 服务器磁盘空间不足")) << msg;
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");

  std::string err;
  EXPECT_EQ(StopWith(c, SIGTERM, nullptr, &err), 0) << err;
  EXPECT_NE(
      err.find("brenvo-server: http: cannot write a request body to a file in " + db + ".uploads (File too large)\n"),
      std::string::npos)
      << err;
  EXPECT_NE(err.find("brenvo-server: 6001: disk I/O error (File too large)\n"), std::string::npos) << err;
}

// Under a low descriptor limit the server still takes more than a few
// connections at once: clients that connect and send nothing do not keep a
// check out until they time out (idle_timeout, 5 s).
TEST_F(Stop, IdleConnectionsUnderALowDescriptorLimitKeepNoOtherClientWaiting) {
  Child c = Spawn("/usr/bin/prlimit",
                  {"--nofile=64", "--", BRENVO_SERVER_EXE, "--port", "0", "--db", (dir_ / "low.db").string()});
  ASSERT_GT(c.pid, 0);
  const int port = PortOf(ReadLine(c.out));
  ASSERT_GT(port, 0);
  std::vector<int> idle;
  for (int i = 0; i < 3; ++i) idle.push_back(ConnectTo(port));
  const RawReply check = PostOnce(port, "type=9999", std::chrono::seconds(3));
  EXPECT_EQ(Code(ParseJson(check.body), "9999"), "0") << "a check waited behind " << idle.size() << " idle clients";
  for (int fd : idle) close(fd);
  EXPECT_EQ(StopWith(c, SIGTERM), 0);
}

// Under a low descriptor limit, connections take no more descriptors than
// leave room for files, and workers give theirs up first. With as many
// connections open as the server takes, each reading its body into a file, an
// upload on one of them is kept in a file, and every request is answered with
// its own reply. A limit that leaves room for fewer than 64 connections is told
// at the start.
TEST_F(Stop, AFullHouseOfConnectionsLeavesDescriptorsForFiles) {
  struct Row {
    int limit;
    size_t fewest;  // connections the server takes at least
    bool told;      // whether the limit is told
  };
  for (const Row row : {Row{64, 8, true}, Row{200, 52, false}}) {
    SCOPED_TRACE("ulimit -n " + std::to_string(row.limit));
    const std::string db = (dir_ / ("files" + std::to_string(row.limit) + ".db")).string();
    Child c = Spawn("/usr/bin/prlimit", {"--nofile=" + std::to_string(row.limit), "--", BRENVO_SERVER_EXE, "--port",
                                         "0", "--db", db, "--demo"});
    ASSERT_GT(c.pid, 0);
    const int port = PortOf(ReadLine(c.out));
    ASSERT_GT(port, 0);
    const Options demo;
    const std::string login = "type=1002&phone=" + demo.demo_phone + "&password=" + demo.demo_password;
    const int user = ConnectTo(port);
    ASSERT_TRUE(SendAll(user, PostHead(login.size()) + login));
    const Json::Value logged = ParseJson(ReadReply(user).body)["1002"];
    const std::string key = logged["tempkey"].asString(), agentid = logged["agentid"].asString();
    ASSERT_FALSE(key.empty());
    // A head begun keeps a connection open for head_timeout (10 s), an idle one
    // only for idle_timeout (5 s).
    ASSERT_TRUE(SendAll(user, "P"));

    // Connections that each had a request answered, until one is not: the server
    // takes no more. Each then begins a body larger than those read into memory
    // (memory_body, 16 KiB), which the server reads into a file as it comes.
    std::vector<int> open;
    std::vector<std::string> bodies;
    bool full = false;
    while (!full && open.size() < static_cast<size_t>(row.limit)) {
      const int fd = ConnectTo(port);
      ASSERT_GE(fd, 0);
      open.push_back(fd);
      ASSERT_TRUE(SendAll(fd, PostHead(9) + "type=9999"));
      full = ReadReply(fd, std::chrono::seconds(2)).status != 200;
      if (full) break;
      const std::string body = "type=5004&userkey=" + key +
                               "&table=t_numberType&field=serialnumber,agentid,names&value=\"" + NextSerial() +
                               "\",\"" + agentid + "\",\"full" + std::to_string(bodies.size()) +
                               "\"&pad=" + std::string(size_t{20} << 10, 'x');
      ASSERT_TRUE(SendAll(fd, PostHead(body.size()) + body.substr(0, size_t{17} << 10)));
      bodies.push_back(body);
    }
    ASSERT_TRUE(full) << "the server took " << open.size() << " connections under a limit of " << row.limit;
    const size_t house = bodies.size() + 1;  // with the user's
    EXPECT_GE(house, row.fewest);

    const std::string items = Items(10);
    ASSERT_TRUE(
        SendAll(user, PostHead(items.size(), "fy-type: txt;0.001\r\nfy_key: " + key + "\r\n").substr(1) + items));
    const Json::Value kept = ParseJson(ReadReply(user).body);
    EXPECT_EQ(Code(kept, "up"), "0") << Msg(kept, "up") << " with " << bodies.size() << " other connections";
    for (size_t i = 0; i < bodies.size(); ++i) {
      ASSERT_TRUE(SendAll(open[i], std::string_view(bodies[i]).substr(size_t{17} << 10)));
    }
    std::vector<std::string> answered;
    for (size_t i = 0; i < bodies.size(); ++i) {
      const RawReply r = ReadReply(open[i]);
      EXPECT_EQ(r.status, 200) << r.body;
      if (Msg(ParseJson(r.body), "5004") == "添加成功") answered.push_back("full" + std::to_string(i));
    }
    EXPECT_EQ(answered.size(), bodies.size());
    for (int fd : open) close(fd);
    close(user);
    std::string err;
    EXPECT_EQ(StopWith(c, SIGTERM, nullptr, &err), 0);
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(SqlOn(db, "SELECT names FROM t_numberType WHERE names LIKE 'full%' ORDER BY names"), answered);
    const std::string limited = "brenvo-server: descriptors limited to " + std::to_string(row.limit) + ": at most " +
                                std::to_string(house) + " connections and 4 workers at once\n";
    EXPECT_EQ(err, (row.told ? limited : "") + "demo login: phone 13800000000, password demo123456\n");
  }
}

}  // namespace
}  // namespace brenvo::server::testing
