// Large request bodies on their way in: the files they are read into hold room
// as their bytes come, bodies without a session have a budget and a bound of
// their own, and what is refused is answered at once and read to its end.
#include <poll.h>

#include <filesystem>
#include <set>

#include "tests/server/raw_http.h"
#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

class Spool : public ServerTest {
 protected:
  // The sizes of the files in the upload folder.
  std::multiset<uint64_t> FileSizes() {
    std::multiset<uint64_t> sizes;
    for (const auto& f : HeldFiles()) sizes.insert(std::filesystem::file_size(f));
    return sizes;
  }
  bool FileSizesBecome(const std::multiset<uint64_t>& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (FileSizes() != want) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      poll(nullptr, 0, 10);
    }
    return true;
  }
  // A form of exactly `size` bytes that the server answers under 9999.
  static std::string Form(size_t size) {
    const std::string start = "type=9999&pad=";
    return start + std::string(size - start.size(), 'x');
  }
  static bool SaysClose(const RawReply& r) { return r.head.find("Connection: close\r\n") != std::string::npos; }
};

TEST_F(Spool, SilentBodiesLeaveRoomForALoggedInUploadAndAForm) {
  Session user = NewMerchant("13800000001");
  Session other = NewMerchant("13800000002");
  const uint64_t form_bound = Options{}.http.max_anonymous_body;
  // Requests that declare their bodies and send nothing of them: uploads of
  // another session at the largest size, and forms without a login at the
  // largest size, as many as would fill a gigabyte. Each asks to be told to
  // continue, so that the server's answer tells when it has taken its head.
  std::vector<int> silent;
  const std::string upload_head = "fy-type: txt;64.00\r\nfy_key: " + other.key + "\r\n";
  for (int i = 0; i < 16; ++i) {
    silent.push_back(ConnectTo(port_));
    ASSERT_TRUE(SendAll(silent.back(), PostHead(size_t{64} << 20, "Expect: 100-continue\r\n" + upload_head)));
  }
  for (uint64_t declared = 0; declared < (uint64_t{1} << 30); declared += form_bound) {
    silent.push_back(ConnectTo(port_));
    ASSERT_TRUE(SendAll(silent.back(), PostHead(form_bound, "Expect: 100-continue\r\n")));
  }
  int told = 0;
  for (int fd : silent) told += ReadReply(fd).status == 100;
  EXPECT_EQ(told, static_cast<int>(silent.size()));

  Json::Value up = ParseJson(UploadFromSmallBuffer(port_, user.key, 800000).body);
  EXPECT_EQ(Code(up, "up"), "0") << Msg(up, "up");
  Json::Value form = ParseJson(PostBytes(Form(100000)));
  EXPECT_EQ(Code(form, "9999"), "0") << Msg(form, "0");
  for (int fd : silent) close(fd);
}

TEST_F(Spool, ABodyIsRefusedOnceItsBytesWouldPassItsBudget) {
  Options o;
  o.http.spool_bytes = 300000;
  o.http.anonymous_spool_bytes = 300000;
  RestartServer(o);
  Session s = NewMerchant("13800000001");
  const std::string form = Form(200000);
  // Two forms whose declared lengths together pass the budget, and whose bytes so far do not.
  int a = ConnectTo(port_);
  ASSERT_TRUE(SendAll(a, PostHead(form.size()) + form.substr(0, 150000)));
  int c = ConnectTo(port_);
  ASSERT_TRUE(SendAll(c, PostHead(form.size()) + form.substr(0, 100000)));
  ASSERT_TRUE(FileSizesBecome({100000, 150000}));

  // A third passes it as its bytes come: refused then, before the rest of its
  // body is sent, and its file is gone with the answer.
  int b = ConnectTo(port_);
  ASSERT_TRUE(SendAll(b, PostHead(form.size()) + form.substr(0, 60000)));
  RawReply busy = ReadReply(b);
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(Msg(ParseJson(busy.body), "0"), "服务器繁忙,请稍后再试");
  EXPECT_TRUE(SaysClose(busy));
  EXPECT_EQ(FileSizes(), (std::multiset<uint64_t>{100000, 150000}));
  // Its body is still read to its end; then the connection ends in order.
  ASSERT_TRUE(SendAll(b, form.substr(60000)));
  std::string extra;
  EXPECT_TRUE(EndsInOrderWithin(b, std::chrono::seconds(30), &extra));
  EXPECT_EQ(extra, "");
  close(b);

  // An upload of a session is not held back by forms.
  Json::Value up = ParseJson(UploadFromSmallBuffer(port_, s.key, 250000).body);
  EXPECT_EQ(Code(up, "up"), "0") << Msg(up, "up");

  // The two forms come whole and are served; the room they held comes back once they are.
  std::string pending;
  ASSERT_TRUE(SendAll(a, form.substr(150000)));
  EXPECT_EQ(Code(ParseJson(ReadReply(a, pending).body), "9999"), "0");
  ASSERT_TRUE(SendAll(c, form.substr(100000)));
  pending.clear();
  EXPECT_EQ(Code(ParseJson(ReadReply(c, pending).body), "9999"), "0");
  close(a);
  close(c);
  EXPECT_EQ(FileSizes(), (std::multiset<uint64_t>{250000}));  // the held upload
  EXPECT_EQ(Code(ParseJson(PostBytes(Form(290000))), "9999"), "0");
}

TEST_F(Spool, FormsOverTheirBoundAreRefusedAtTheirHead) {
  Session s = NewMerchant("13800000001");
  const uint64_t bound = Options{}.http.max_anonymous_body;
  ASSERT_GE(bound, uint64_t{8} << 20);
  // A form at the bound is served.
  Json::Value at = ParseJson(PostBytes(Form(bound)));
  EXPECT_EQ(Code(at, "9999"), "0") << Msg(at, "0");

  // One byte more is refused before its body comes, and the body is then read
  // to its end before the connection ends.
  const std::string over = Form(bound + 1);
  int fd = ConnectTo(port_);
  ASSERT_TRUE(SendAll(fd, PostHead(over.size())));
  RawReply r = ReadReply(fd);
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(Code(ParseJson(r.body), "0"), "1");
  EXPECT_EQ(Msg(ParseJson(r.body), "0"), "请求内容过大");
  EXPECT_TRUE(SaysClose(r));
  ASSERT_TRUE(SendAll(fd, over));
  EXPECT_TRUE(EndsInOrderWithin(fd, std::chrono::seconds(30)));
  close(fd);
  EXPECT_TRUE(HeldFiles().empty());

  // The bound is one of forms: an upload of a session may be larger.
  Json::Value up = ParseJson(UploadFromSmallBuffer(port_, s.key, bound + 1000000).body);
  EXPECT_EQ(Code(up, "up"), "0") << Msg(up, "up");
}

}  // namespace
}  // namespace brenvo::server::testing
