// The server's HTTP side: reading request heads, keep-alive and pipelined
// requests, "Expect: 100-continue", its own refusals, large bodies through
// files, and replies sent without delay.
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "server/http_front.h"
#include "server/http_head.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_fixture.h"
#include "tests/server/told.h"
#include "tests/support/server_process.h"

namespace brenvo::server::testing {
namespace {

TEST(HttpHead, ReadsHeadsAsClientsWriteThem) {
  struct Case {
    std::string head;
    std::string method, target;
    uint64_t length;
    bool keep_alive, expect, chunked;
  } cases[] = {
      {"POST / HTTP/1.1\r\nHost: 127.0.0.1:12369\r\nContent-Length: 12\r\n\r\n", "POST", "/", 12, true, false, false},
      {"POST /?a=1 HTTP/1.0\r\nContent-Length: 0\r\n\r\n", "POST", "/?a=1", 0, false, false, false},
      {"POST / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "POST", "/", 0, true, false, false},
      {"POST / HTTP/1.1\r\nConnection: keep-alive, CLOSE\r\n\r\n", "POST", "/", 0, false, false, false},
      {"POST / HTTP/1.1\r\nExpect: 100-Continue\r\ncontent-length:  70000000 \r\n\r\n", "POST", "/", 70000000, true,
       true, false},
      {"\r\n\r\nGET /x HTTP/1.1\nHost: a\n\n", "GET", "/x", 0, true, false, false},
      {"POST / HTTP/1.1\r\nContent-Length: 5, 5\r\nContent-Length: 5\r\n\r\n", "POST", "/", 5, true, false, false},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "POST", "/", 0, true, false, true},
      // An HTTP/1.0 client cannot be told to continue: it is read as if it had not asked.
      {"POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 9\r\n\r\n", "POST", "/", 9, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    ASSERT_EQ(FindHeadEnd(c.head), c.head.size());
    auto h = ParseHead(c.head);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->method, c.method);
    EXPECT_EQ(h->target, c.target);
    EXPECT_EQ(h->content_length, c.length);
    EXPECT_EQ(h->keep_alive, c.keep_alive);
    EXPECT_EQ(h->expect_continue, c.expect);
    EXPECT_EQ(h->transfer_encoding, c.chunked);
  }
  // The upload's header lines as the client writes them, with GBK bytes kept.
  auto h = ParseHead("POST / HTTP/1.1\r\nfy-type:txt;1.177\r\nfy_key: 0123abcd \r\nX-Name: \xC4\xE3\xBA\xC3\r\n\r\n");
  ASSERT_TRUE(h);
  ASSERT_TRUE(h->Find("FY-TYPE"));
  EXPECT_EQ(*h->Find("FY-TYPE"), "txt;1.177");
  ASSERT_TRUE(h->Find("fy_key"));
  EXPECT_EQ(*h->Find("fy_key"), "0123abcd");
  EXPECT_EQ(*h->Find("x-name"), "\xC4\xE3\xBA\xC3");
  EXPECT_FALSE(h->Has("fy"));
}

TEST(HttpHead, RefusesMalformedHeads) {
  static const char kZeroInValue[] = "POST / HTTP/1.1\r\nX: a\0z\r\n\r\n";
  std::string many_fields = "POST / HTTP/1.1\r\n";
  for (size_t i = 0; i <= kMaxHeadFields; ++i) many_fields += "X-" + std::to_string(i) + ": 1\r\n";
  const std::string bad[] = {
      "\r\n",
      "POST\r\n\r\n",
      "POST /\r\n\r\n",
      "POST  / HTTP/1.1\r\n\r\n",
      "POST / HTTP/1.1 \r\n\r\n",
      "POST / HTTP/2.0\r\n\r\n",
      "POST / http/1.1\r\n\r\n",
      "PO(ST / HTTP/1.1\r\n\r\n",
      std::string("POST /\x01 HTTP/1.1\r\n\r\n"),
      "POST / HTTP/1.1\r\nHost : a\r\n\r\n",
      "POST / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n",
      "POST / HTTP/1.1\r\nNo colon\r\n\r\n",
      "POST / HTTP/1.1\r\n: empty name\r\n\r\n",
      std::string("POST / HTTP/1.1\r\nX: a\x01z\r\n\r\n"),
      std::string("POST / HTTP/1.1\r\nX: a\x7Fz\r\n\r\n"),
      std::string("POST / HTTP/1.1\r\nX: a\rz\r\n\r\n"),
      std::string(kZeroInValue, sizeof kZeroInValue - 1),
      "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: +1\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 1a\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 0x10\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 5, 6\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
      many_fields + "\r\n",
  };
  for (const auto& head : bad) EXPECT_FALSE(ParseHead(head)) << head;
}

TEST(HttpHead, FindsTheEndOfAHeadThatComesByteByByte) {
  const std::string heads[] = {
      "POST / HTTP/1.1\r\nHost: a\r\n\r\n",
      "\r\n\nPOST / HTTP/1.1\nHost: a\n\n",
      "POST / HTTP/1.1\r\nX: \r\n\r\nbody bytes\r\n\r\n",
      "POST / HTTP/1.1\n\r\n",
  };
  for (const auto& text : heads) {
    const size_t whole = FindHeadEnd(text);
    ASSERT_NE(whole, std::string::npos) << text;
    HeadScan scan;
    size_t end = std::string::npos;
    for (size_t n = 1; n <= text.size() && end == std::string::npos; ++n) end = FindHeadEnd(text.substr(0, n), scan);
    EXPECT_EQ(end, whole) << text;
  }
  EXPECT_EQ(FindHeadEnd("\r\n\r\n\r\n"), std::string::npos);  // empty lines only: no request yet
  EXPECT_EQ(FindHeadEnd("POST / HTTP/1.1\r\nHost: a\r\n\r"), std::string::npos);
}

// A request sent on a connection of its own: whether it was sent, its reply,
// and what the server told on standard error meanwhile.
struct Exchange {
  bool sent = false;
  RawReply reply;
  std::string told;
};
Exchange SendTelling(int port, const std::string& bytes) {
  Exchange e;
  const int fd = ConnectTo(port);
  CaptureTold();
  e.sent = SendAll(fd, bytes);
  e.reply = ReadReply(fd);
  e.told = CapturedTold();
  if (fd >= 0) close(fd);
  return e;
}

class Http : public ServerTest {
 protected:
  Json::Value Reply(const RawReply& r) { return ParseJson(r.body); }
  // A query of every number of the merchant, unpaged, as the client sends it.
  static std::string AllNumbers(const Session& s) {
    return plat::text::ToGbk("type=5001&userkey=" + s.key + "&table=t_numberlist&field=*&condition=agentid=\"" +
                             s.agentid + "\"");
  }
  // Whether the upload folder is empty within a deadline: a reply's file goes
  // once the reply is sent, just after the client may have read it.
  bool FilesGone() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!HeldFiles().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return HeldFiles().empty();
  }
};

TEST_F(Http, OneConnectionServesPipelinedRequestsInOrderUntilAskedToClose) {
  int fd = ConnectTo(port_);
  // Three requests in one write, each answered under its own type.
  const std::string bodies[] = {"type=9999", "type=1002&phone=1&password=2", "type=12345"};
  std::string bytes;
  for (const auto& b : bodies) bytes += PostHead(b.size()) + b;
  ASSERT_TRUE(SendAll(fd, bytes));
  std::string pending;
  for (const char* member : {"9999", "1002", "0"}) {
    RawReply r = ReadReply(fd, pending);
    ASSERT_EQ(r.status, 200) << member;
    EXPECT_TRUE(Reply(r).isMember(member)) << r.body;
  }
  // The connection stays for the next one, until the client says it is the last.
  ASSERT_TRUE(SendAll(fd, PostHead(9) + "type=9999"));
  EXPECT_EQ(Code(Reply(ReadReply(fd, pending)), "9999"), "0");
  ASSERT_TRUE(SendAll(fd, PostHead(9, "Connection: close\r\n") + "type=9999"));
  RawReply last = ReadReply(fd, pending);
  EXPECT_EQ(Code(Reply(last), "9999"), "0");
  EXPECT_NE(last.head.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(ClosedWithin(fd, std::chrono::seconds(30)));
  close(fd);
}

TEST_F(Http, ExpectContinueIsAnsweredBeforeTheBodyComes) {
  int fd = ConnectTo(port_);
  ASSERT_TRUE(SendAll(fd, PostHead(9, "Expect: 100-continue\r\n")));
  std::string interim;
  char buf[256];
  while (interim.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 30000), 1);
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    interim.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(SendAll(fd, "type=9999"));
  EXPECT_EQ(Code(Reply(ReadReply(fd)), "9999"), "0");
  close(fd);

  // An upload that will be refused is refused at once, before its body.
  fd = ConnectTo(port_);
  ASSERT_TRUE(SendAll(fd, PostHead(5000000, "Expect: 100-continue\r\nfy-type: txt;4.768\r\nfy_key: nosuchkey\r\n")));
  RawReply r = ReadReply(fd);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(Msg(Reply(r), "up"), "登录已失效,请重新登录");
  EXPECT_TRUE(ClosedWithin(fd, std::chrono::seconds(30)));
  close(fd);

  // Only HTTP/1.1 clients are told to continue: an HTTP/1.0 one gets its answer alone.
  fd = ConnectTo(port_);
  ASSERT_TRUE(SendAll(fd, "POST / HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 9\r\n\r\ntype=9999"));
  std::string pending;
  r = ReadReply(fd, pending);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(Code(Reply(r), "9999"), "0");
  EXPECT_TRUE(EndsInOrderWithin(fd, std::chrono::seconds(30), &pending));
  EXPECT_EQ(pending, "");
  close(fd);
}

TEST_F(Http, AnUploadRefusedAtItsHeadIsAnsweredAtOnceAndItsBodyReadToItsEnd) {
  Options o;
  o.uploads.total_bytes = 1000000;
  o.http.grace = std::chrono::seconds(5);
  RestartServer(o);
  Session s = NewMerchant("13800000001");
  constexpr size_t kSize = 2000000;
  const std::string body(kSize, 'a');
  struct Case {
    std::string head, msg;
    bool body_comes;
  } cases[] = {
      {PostHead(kSize, "fy-type: txt;1.91\r\nfy_key: nosuchkey\r\n"), "登录已失效,请重新登录", true},
      {PostHead(kSize, "fy-type: xls;1.91\r\nfy_key: " + s.key + "\r\n"), "不支持的上传类型", true},
      {PostHead(kSize, "fy-type: txt;1.91\r\nfy_key: " + s.key + "\r\n"), "服务器暂存的上传文件已满,请稍后再试", true},
      {"POST / HTTP/1.0\r\nExpect: 100-continue\r\nfy-type: txt;1.91\r\nfy_key: nosuchkey\r\nContent-Length: " +
           std::to_string(kSize) + "\r\n\r\n",
       "登录已失效,请重新登录", true},
      // Its body never comes: the connection ends once the body is late, with no second answer.
      {PostHead(kSize, "fy-type: txt;1.91\r\nfy_key: nosuchkey\r\n"), "登录已失效,请重新登录", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    int fd = ConnectTo(port_);
    ASSERT_TRUE(SendAll(fd, c.head));
    std::string pending;
    RawReply r = ReadReply(fd, pending);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Code(Reply(r), "up"), "1");
    EXPECT_EQ(Msg(Reply(r), "up"), c.msg);
    EXPECT_NE(r.head.find("Connection: close\r\n"), std::string::npos);
    // A reset would tell that the server closed with bytes of the body unread.
    if (c.body_comes) {
      EXPECT_TRUE(SendAll(fd, body));
    }
    EXPECT_TRUE(EndsInOrderWithin(fd, std::chrono::seconds(30), &pending));
    EXPECT_EQ(pending, "");
    close(fd);
  }
  EXPECT_TRUE(HeldFiles().empty());
  EXPECT_EQ(Code(Upload(std::string(100000, 'a'), s.key), "up"), "0");
}

TEST_F(Http, RequestsTheServerCannotTakeGetJsonRefusals) {
  Options o;
  o.http.max_body = 100000;
  o.http.head_timeout = std::chrono::milliseconds(300);
  RestartServer(o);
  struct Case {
    std::string bytes;
    int status;
    std::string member, msg;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 404, "0", "请求地址不存在"},
      {"POST /api HTTP/1.1\r\nContent-Length: 9\r\n\r\ntype=9999", 404, "0", "请求地址不存在"},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n9\r\ntype=9999\r\n0\r\n\r\n", 411, "0", "请求无法处理"},
      {"HELLO\r\n\r\n", 400, "0", "请求无法处理"},
      {"POST / HTTP/1.1\r\nX-Pad: " + std::string(20000, 'a') + "\r\n\r\n", 431, "0", "请求无法处理"},
      {"POST / HTTP/1.1\r\nContent-Length: 100001\r\n\r\ntype=9999", 413, "0", "请求内容过大"},
      {"POST / HTTP/1.1\r\nfy_key: k\r\nContent-Length: 100001\r\n\r\n", 413, "up", "上传的文件过大"},
      // A head that never ends.
      {"POST / HTTP/1.1\r\nHost: a\r\n", 408, "0", "请求无法处理"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 60));
    const Exchange e = SendTelling(port_, c.bytes);
    // What any client can make the server refuse goes to no log.
    EXPECT_EQ(e.told, "");
    ASSERT_TRUE(e.sent);
    EXPECT_EQ(e.reply.status, c.status);
    EXPECT_EQ(Code(Reply(e.reply), c.member), "1");
    EXPECT_EQ(Msg(Reply(e.reply), c.member), c.msg);
  }
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
}

TEST_F(Http, LargeBodiesGoThroughFilesThatDoNotStay) {
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "分类");
  // A form far larger than what is read into memory.
  EXPECT_EQ(Code(Post("type=9999&pad=" + std::string(200000, 'x')), "9999"), "0");
  EXPECT_TRUE(HeldFiles().empty());
  // An upload as large: held in one file until its import start reads it.
  std::string items;
  for (int i = 0; i < 3000; ++i) items += (i ? "&" : "") + std::string("客户_137") + std::to_string(10000000 + i);
  Json::Value up = Upload(plat::text::ToGbk(items) + std::string(1, '\0'), s.key);
  ASSERT_EQ(Code(up, "up"), "0") << Msg(up, "up");
  ASSERT_EQ(HeldFiles().size(), 1u);
  std::string key = Msg(up, "up");
  Json::Value start = Post("type=6001&userkey=" + key.substr(0, key.find('_')) +
                           "&filekey=" + key.substr(key.find('_') + 1) + "&tid=" + tid);
  ASSERT_EQ(Code(start, "6001"), "0") << Msg(start, "6001");
  server_.service().WaitForImports();
  EXPECT_EQ(Count(s, "t_numberlist"), 3000);
  EXPECT_TRUE(HeldFiles().empty());
}

TEST_F(Http, BodiesBeyondTheRoomForFilesAreRefusedAsBusy) {
  Options o;
  o.http.spool_bytes = 100000;
  o.http.anonymous_spool_bytes = 100000;
  RestartServer(o);
  Session s = NewMerchant("13800000001");
  CaptureTold();
  Json::Value up = Upload(std::string(100001, 'a'), s.key);
  auto busy = client_->Post("/", "type=9999&pad=" + std::string(100000, 'x'), "application/x-www-form-urlencoded");
  EXPECT_EQ(CapturedTold(), "") << "a refusal for load went to the log";
  EXPECT_EQ(Code(up, "up"), "1");
  EXPECT_EQ(Msg(up, "up"), "服务器繁忙,请稍后再试");
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(Msg(ParseJson(busy->body), "0"), "服务器繁忙,请稍后再试");
  EXPECT_TRUE(HeldFiles().empty());
  EXPECT_EQ(Code(Upload(std::string(100000, 'a'), s.key), "up"), "0");
  EXPECT_EQ(Code(Post("type=9999&pad=" + std::string(99000, 'x')), "9999"), "0");
}

TEST_F(Http, AcceptedConnectionsSendWithoutWaitingForAcknowledgements) {
  int fd = ConnectTo(port_);
  ASSERT_TRUE(SendAll(fd, PostHead(9) + "type=9999"));
  ASSERT_EQ(ReadReply(fd).status, 200);
  sockaddr_in mine{};
  socklen_t len = sizeof mine;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &len), 0);
  // The server runs in this process: its end of the connection is one of our
  // descriptors, the one whose peer is this client.
  int server_end = -1;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    int other = std::atoi(e.path().filename().c_str());
    sockaddr_in local{}, peer{};
    socklen_t l1 = sizeof local, l2 = sizeof peer;
    if (other == fd || getsockname(other, reinterpret_cast<sockaddr*>(&local), &l1) != 0 ||
        getpeername(other, reinterpret_cast<sockaddr*>(&peer), &l2) != 0 || local.sin_family != AF_INET) {
      continue;
    }
    if (ntohs(local.sin_port) == port_ && peer.sin_port == mine.sin_port) server_end = other;
  }
  ASSERT_GE(server_end, 0);
  int nodelay = 0;
  len = sizeof nodelay;
  ASSERT_EQ(getsockopt(server_end, IPPROTO_TCP, TCP_NODELAY, &nodelay, &len), 0);
  EXPECT_EQ(nodelay, 1);
  close(fd);
}

// The HTTP status line of the reply waiting on fd, read without taking it, or
// "" while none has come.
std::string StatusLineWaiting(int fd) {
  char line[12];
  const ssize_t n = recv(fd, line, sizeof line, MSG_PEEK | MSG_DONTWAIT);
  return n == static_cast<ssize_t>(sizeof line) ? std::string(line, sizeof line) : std::string();
}

// Replies that clients do not read wait within two budgets: in memory up to one
// of them, then in files of the spool folder, which go once their reply is sent
// or their connection closes; a large reply past both is refused as busy, and
// one whose file the disk has no room for as such. Small replies are held
// whatever the budgets: the reply of a request that changed data always tells
// what it did. Each large reply is some 6 MB, more than the system buffers of a
// connection whose client reads nothing can take.
TEST_F(Http, RepliesNobodyReadsWaitWithinTheirBudgetsThenAreRefused) {
  Session s = NewMerchant("13800000001");
  const std::string tid = AddCategory(s, "分类");
  ASSERT_TRUE(test::InsertNumbers(DatabaseFile(), s.agentid, tid, 40000));
  // The reply read at once, with its exact size.
  const RawReply at_once = PostOnce(port_, AllNumbers(s));
  ASSERT_EQ(at_once.status, 200);
  const std::string want = at_once.body;
  const uint64_t reply = at_once.head.size() + want.size();
  Options o;
  o.http.reply_memory = reply;           // one such reply, no byte more
  o.http.reply_spool_bytes = 2 * reply;  // two more
  RestartServer(o);
  s = Login("13800000001", "secret123");
  const std::string query = AllNumbers(s);

  struct Reader {
    int fd = -1;
    std::string status;
  };
  auto ask = [&](int count) {
    std::vector<Reader> readers(static_cast<size_t>(count));
    for (auto& r : readers) {
      r.fd = ConnectTo(port_, 4096);
      EXPECT_TRUE(SendAll(r.fd, PostHead(query.size()) + query));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (auto& r : readers) {
      while (r.status.empty() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{r.fd, POLLIN, 0};
        poll(&p, 1, 50);
        r.status = StatusLineWaiting(r.fd);
      }
    }
    return readers;
  };
  auto statuses = [](const std::vector<Reader>& readers) {
    std::map<std::string, int> n;
    for (const auto& r : readers) ++n[r.status];
    return n;
  };
  const std::string kOk = "HTTP/1.1 200", kBusy = "HTTP/1.1 503", kNoSpace = "HTTP/1.1 507";

  std::vector<Reader> readers = ask(4);
  EXPECT_EQ(statuses(readers), (std::map<std::string, int>{{kOk, 3}, {kBusy, 1}}));
  EXPECT_EQ(HeldFiles().size(), 2u);
  // Small replies still come meanwhile; a page of a list is large enough to wait its turn.
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
  AddCategory(s, "新分类");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM t_numberType WHERE names = '新分类'"), std::vector<std::string>{"1"});
  auto page = client_->Post(
      "/",
      plat::text::ToGbk("type=5001&userkey=" + s.key + "&table=t_numberlist&field=*&condition=agentid=\"" + s.agentid +
                        "\"&page=0&num=50"),
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 503);
  int read_whole = 0;
  for (auto& r : readers) {
    if (r.status == kBusy) {
      RawReply busy = ReadReply(r.fd);
      EXPECT_EQ(Msg(ParseJson(busy.body), "0"), "服务器繁忙,请稍后再试");
    } else if (r.status == kOk && read_whole++ < 2) {
      RawReply whole = ReadReply(r.fd);
      EXPECT_TRUE(whole.body == want) << "a reply differs from the same query read at once";
    }
    close(r.fd);  // the third is closed unread
  }
  // A file goes once its reply is sent or its connection closes.
  EXPECT_TRUE(FilesGone()) << "a reply's file stayed";

  // Their room came back: the same again, then with no room on the disk.
  readers = ask(4);
  EXPECT_EQ(statuses(readers), (std::map<std::string, int>{{kOk, 3}, {kBusy, 1}}));
  for (auto& r : readers) close(r.fd);
  ASSERT_TRUE(FilesGone()) << "a reply's file stayed";
  HeldFile::LimitSpaceForTests(0);
  readers = ask(2);
  HeldFile::LimitSpaceForTests(-1);
  EXPECT_EQ(statuses(readers), (std::map<std::string, int>{{kOk, 1}, {kNoSpace, 1}}));
  for (auto& r : readers) {
    if (r.status == kNoSpace) {
      EXPECT_EQ(Msg(ParseJson(ReadReply(r.fd).body), "0"), "服务器磁盘空间不足,无法处理请求");
    }
    close(r.fd);
  }
  EXPECT_TRUE(PostBytes(query) == want);
}

// A reply larger than each reply budget on its own could never be held, however
// idle the server: it is refused as too large before anything of it is written,
// with a text that asks for pages, not for a retry. A reply within a budget is
// refused as busy only while other replies fill it. Each of these refusals, and
// a reply the disk has no room for, leaves one line with its cause on standard
// error.
TEST_F(Http, AReplyNoBudgetCouldHoldIsRefusedAsTooLargeAndOneThatFindsThemFullAsBusy) {
  Session s = NewMerchant("13800000001");
  const std::string tid = AddCategory(s, "分类");
  ASSERT_TRUE(test::InsertNumbers(DatabaseFile(), s.agentid, tid, 40000));
  const RawReply at_once = PostOnce(port_, AllNumbers(s));
  ASSERT_EQ(at_once.status, 200);
  const std::string want = at_once.body;
  const uint64_t reply = at_once.head.size() + want.size();
  const std::string bytes = std::to_string(reply), less = std::to_string(reply - 1);
  auto too_large = [&](uint64_t memory, uint64_t disk) {
    return "brenvo-server: http: a reply of " + bytes +
           " bytes is larger than each reply budget: " + std::to_string(memory) + " bytes in memory, " +
           std::to_string(disk) + " bytes on disk\n";
  };
  const std::string no_room = "brenvo-server: http: cannot write a reply to a file in " +
                              server_.service().upload_folder() + " (No space left on device)\n";
  struct Case {
    const char* what;
    uint64_t memory, disk;
    int64_t disk_room;  // what held files may still take, or -1
    int status;
    std::string msg, err;
  } cases[] = {
      {"past both", reply - 1, reply - 1, -1, 503, "查询结果过大,请分页查询", too_large(reply - 1, reply - 1)},
      // Nothing of it is written: a write would fail.
      {"past both, disk full", reply - 1, reply - 1, 0, 503, "查询结果过大,请分页查询",
       too_large(reply - 1, reply - 1)},
      // Small replies are served whatever the budgets: the login of this row is.
      {"both budgets 0", 0, 0, -1, 503, "查询结果过大,请分页查询", too_large(0, 0)},
      {"within memory", reply, reply - 1, 0, 200, "", ""},
      {"within the disk's", reply - 1, reply, -1, 200, "", ""},
      {"within the disk's, disk full", reply - 1, reply, 0, 507, "服务器磁盘空间不足,无法处理请求", no_room},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o;
    o.http.reply_memory = c.memory;
    o.http.reply_spool_bytes = c.disk;
    RestartServer(o);
    s = Login("13800000001", "secret123");
    const std::string query = AllNumbers(s);
    HeldFile::LimitSpaceForTests(c.disk_room);
    const Exchange e = SendTelling(port_, PostHead(query.size()) + query);
    HeldFile::LimitSpaceForTests(-1);
    ASSERT_TRUE(e.sent);
    const RawReply& r = e.reply;
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200) {
      EXPECT_TRUE(r.body == want) << "a reply differs from the same query read at once";
    } else {
      EXPECT_EQ(Code(Reply(r), "0"), "1");
      EXPECT_EQ(Msg(Reply(r), "0"), c.msg);
    }
    EXPECT_EQ(e.told, c.err);
    EXPECT_TRUE(FilesGone()) << "a reply's file stayed";
  }

  // A reply that fits an empty budget finds it full while another waits there
  // for its reader.
  Options o;
  o.http.reply_memory = reply;
  o.http.reply_spool_bytes = reply - 1;
  RestartServer(o);
  s = Login("13800000001", "secret123");
  const std::string query = AllNumbers(s);
  const int slow = ConnectTo(port_, 4096);
  ASSERT_TRUE(SendAll(slow, PostHead(query.size()) + query));
  std::string status;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (status.empty() && std::chrono::steady_clock::now() < deadline) {
    pollfd p{slow, POLLIN, 0};
    poll(&p, 1, 50);
    status = StatusLineWaiting(slow);
  }
  ASSERT_EQ(status, "HTTP/1.1 200");
  const Exchange e = SendTelling(port_, PostHead(query.size()) + query);
  ASSERT_TRUE(e.sent);
  const RawReply& busy = e.reply;
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(Code(Reply(busy), "0"), "1");
  EXPECT_EQ(Msg(Reply(busy), "0"), "服务器繁忙,请稍后再试");
  EXPECT_EQ(e.told, "brenvo-server: http: no room for a reply of " + bytes + " bytes: replies waiting take " + bytes +
                        " of " + bytes + " bytes in memory, 0 of " + less + " bytes on disk\n");
  // Once the waiting reply is read, the same query is served.
  EXPECT_TRUE(ReadReply(slow).body == want);
  close(slow);
  EXPECT_TRUE(PostOnce(port_, query).body == want);
}

// A request the front cannot handle, for its handler's failure or for a file it
// cannot make, is refused with 500, and its cause goes to standard error in one
// line; refusals for what a request asks go to no log.
TEST(HttpFrontAlone, RequestsItCannotHandleAreRefusedWithTheirCauseOnStandardError) {
  HttpHandler handler;
  handler.handle = [](HttpRequest& request) -> HttpReply {
    if (request.body == "throw") throw std::runtime_error("the handler broke");
    if (request.body == "unmapped") throw FileError("cannot map a body", ENOMEM);
    if (request.body == "large") return HttpReply{200, std::string(20000, 'x')};
    return HttpReply{200, "served"};
  };
  handler.refusal = [](const HttpHead*, int status, RefusalKind) { return "refused " + std::to_string(status); };
  const UploadFolder folder("");  // a private folder of its own, removed when done
  // Files cannot be made in a folder that does not exist.
  const std::string missing = folder.path() + "/missing";
  HttpLimits limits;
  limits.workers = 1;
  limits.memory_body = 100;
  limits.reply_memory = 10000;
  HttpFront front(limits, handler, missing);
  const int port = front.Start("127.0.0.1", 0);
  const std::string no_file =
      "brenvo-server: http: cannot create a file in " + missing + ": No such file or directory\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
    std::string err;
  } cases[] = {
      {"handler throws", PostHead(5) + "throw", 500, "brenvo-server: http: the handler broke\n"},
      {"handler throws with an errno", PostHead(8) + "unmapped", 500,
       "brenvo-server: http: cannot map a body (Cannot allocate memory)\n"},
      {"a body's file", PostHead(200) + std::string(200, 'a'), 500, no_file},
      {"a reply's file", PostHead(5) + "large", 500, no_file},
      {"served", PostHead(2) + "ok", 200, ""},
      {"no such path", "POST /x HTTP/1.1\r\nContent-Length: 2\r\n\r\nok", 404, ""},
      {"too large", PostHead(size_t{100} << 20), 413, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exchange e = SendTelling(port, c.request);
    ASSERT_TRUE(e.sent);
    EXPECT_EQ(e.reply.status, c.status);
    EXPECT_EQ(e.reply.body, c.status == 200 ? "served" : "refused " + std::to_string(c.status));
    EXPECT_EQ(e.told, c.err);
  }
  front.Stop();
}

// A request body the disk has no room for (507) and a handler's failure (500)
// are told as kinds of their own: with the limit of a kind on, neither line is
// left out for the other.
TEST(HttpFrontAlone, NoRoomOnDiskAndOtherFailuresAreLimitedApart) {
  ToldInterval interval(std::chrono::minutes(1));
  HttpHandler handler;
  handler.handle = [](HttpRequest& request) -> HttpReply {
    if (request.body == "throw") throw std::runtime_error("the handler broke");
    return HttpReply{200, "served"};
  };
  handler.refusal = [](const HttpHead*, int status, RefusalKind) { return "refused " + std::to_string(status); };
  const UploadFolder folder("");
  HttpLimits limits;
  limits.workers = 1;
  limits.memory_body = 100;
  HttpFront front(limits, handler, folder.path());
  const int port = front.Start("127.0.0.1", 0);
  HeldFile::LimitSpaceForTests(0);
  const Exchange full = SendTelling(port, PostHead(200) + std::string(200, 'a'));
  HeldFile::LimitSpaceForTests(-1);
  EXPECT_EQ(full.reply.status, 507);
  EXPECT_EQ(full.told, "brenvo-server: http: cannot write a request body to a file in " + folder.path() +
                           " (No space left on device)\n");
  const Exchange broke = SendTelling(port, PostHead(5) + "throw");
  EXPECT_EQ(broke.reply.status, 500);
  EXPECT_EQ(broke.told, "brenvo-server: http: the handler broke\n");
  front.Stop();
}

// A server that cannot accept for want of descriptors, at a moment when it has no
// connection open, says so and listens again once descriptors are free: it never
// waits for a connection to close that does not exist.
TEST(HttpFrontAlone, ListensAgainAfterRunningOutOfDescriptorsWithNoConnectionOpen) {
  HttpHandler handler;
  handler.handle = [](HttpRequest&) { return HttpReply{200, R"({"9999":{"code":"0","msg":""}})"}; };
  handler.refusal = [](const HttpHead*, int, RefusalKind) { return std::string("{}"); };
  const UploadFolder folder("");  // a private folder of its own, removed when done
  HttpLimits limits;
  limits.workers = 1;
  HttpFront front(limits, handler, folder.path());
  const int port = front.Start("127.0.0.1", 0);

  // The client's socket exists before the limit drops; the connection itself
  // needs no descriptor of ours, but accepting it needs one of the server's.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = static_cast<rlim_t>(fd + 1);  // no descriptor above the client's can be made
  CaptureTold();                                 // its file is made before the limit drops
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (front.AcceptFailures() == 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd none{-1, 0, 0};
    poll(&none, 0, 5);
  }
  const uint64_t failures = front.AcceptFailures();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
  const std::string told = CapturedTold();
  ASSERT_EQ(connected, 0);
  ASSERT_GT(failures, 0u) << "the accept did not run out of descriptors";
  // Each failure is told, naming its cause (the limit of one line a second is off).
  const std::string line = "brenvo-server: http: cannot accept a connection with 0 open, descriptors limited to " +
                           std::to_string(fd + 1) + " (Too many open files)\n";
  EXPECT_EQ(told.substr(0, line.size()), line);
  for (size_t at = 0; at < told.size(); at += line.size()) EXPECT_EQ(told.substr(at, line.size()), line);

  const std::string body = "type=9999";
  ASSERT_TRUE(SendAll(fd, PostHead(body.size()) + body));
  std::string pending;
  EXPECT_EQ(ReadReply(fd, pending, std::chrono::seconds(10)).status, 200);
  close(fd);
  front.Stop();
}

}  // namespace
}  // namespace brenvo::server::testing
