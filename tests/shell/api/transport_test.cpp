/*
 * Runs the HTTP transport against RawHttpPeer, a local peer that serves scripted raw responses and
 * records each raw request, so the tests can check the exact bytes on the wire. rg_FaSongQingQiu
 * and rg_DengLuQingQiu post to the address held in rg_FuWuQiDiZhi. api::PostBytes takes a URL and
 * returns a Transfer holding the curl result, status, redirect count, Set-Cookie, Location and
 * body. Text bodies leave encoded as GBK, and replies are decoded back, cut at the first byte that
 * does not decode.
 */
#include "shell/api/transport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>

#include "shell/api/globals.h"
#include "shell/api/reply.h"
#include "shell/api/requests.h"
#include "tests/shell/api/http_peer.h"

namespace {

using apitest::BodyOf;
using apitest::HasHeader;
using apitest::HeaderOf;
using apitest::RawHttpPeer;

const std::string kOk = R"({"5004":{"code":"0","msg":"添加成功"}})";

class Transport : public ::testing::Test {
 protected:
  // The server address and the low-speed window are process-wide. Without this restore, a test
  // that points the address at its own peer or shrinks the window would affect every later test.
  void TearDown() override {
    rg_FuWuQiDiZhi = saved_;
    api::SetLowSpeedWindowForTests(api::kLowSpeedWindow);
  }
  // This is captured when the fixture is constructed, before the test body changes the address.
  std::string saved_ = rg_FuWuQiDiZhi.Get();
};

TEST_F(Transport, LoginPostsTheExactFormAndReturnsTheReply) {
  const std::string reply = R"({"1002":{"code":"0","tempkey":"k","agentid":"A1"}})";
  RawHttpPeer peer({RawHttpPeer::Response(200, reply, "Content-Type: application/json\r\n")});
  rg_FuWuQiDiZhi = peer.url();

  // The raw reply text is returned unchanged, without being parsed.
  EXPECT_EQ(rg_DengLuQingQiu("13800000000", "p&w=1 中"), reply);

  const auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& r = requests[0];
  EXPECT_EQ(r.substr(0, r.find("\r\n")), "POST / HTTP/1.1");
  // & and = in the password are escaped so they cannot start a new form field.
  EXPECT_EQ(BodyOf(r), "type=1002&phone=13800000000&password=p%26w%3D1%20%D6%D0");
  // Content-Length must count the bytes actually sent, so it is compared with the body taken from
  // the recorded request.
  EXPECT_EQ(HeaderOf(r, "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(HeaderOf(r, "Content-Length"), std::to_string(BodyOf(r).size()));
  // No User-Agent or Cookie header is sent, and gzip is offered so that compressed replies are
  // accepted.
  EXPECT_FALSE(HasHeader(r, "User-Agent"));
  EXPECT_FALSE(HasHeader(r, "Cookie"));
  EXPECT_NE(HeaderOf(r, "Accept-Encoding").find("gzip"), std::string::npos);
}

// Content-Length counts the converted bytes, so the unconvertible case sends "a?" with a length of
// 2, not the 5 UTF-8 bytes of its input.
TEST_F(Transport, BodiesLeaveAsGbkBytesWithTheirExactLength) {
  struct Case {
    std::string body, bytes;
  } cases[] = {
      {"type=5004&value=\"号码\"", "type=5004&value=\"\xBA\xC5\xC2\xEB\""},
      {"type=9999&u=xxxxxx", "type=9999&u=xxxxxx"},
      {"", ""},
      {"a\xF0\x9F\x98\x80", "a?"},  // not in GBK
  };
  // A fresh peer per case keeps each case's single recorded request apart.
  for (const auto& c : cases) {
    RawHttpPeer peer({RawHttpPeer::Response(200, kOk)});
    rg_FuWuQiDiZhi = peer.url();
    EXPECT_EQ(rg_FaSongQingQiu(c.body), kOk) << c.body;
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(BodyOf(requests[0]), c.bytes);
    EXPECT_EQ(HeaderOf(requests[0], "Content-Length"), std::to_string(c.bytes.size()));
    // Checks that nothing trails the body: the header end, plus 4 for the blank line, plus the
    // body length must equal the whole request size.
    EXPECT_EQ(requests[0].find("\r\n\r\n") + 4 + c.bytes.size(), requests[0].size());
  }
}

// Decoding stops at the first invalid byte or zero byte and keeps what came before it. A 500 page
// is returned like any other body, and a gzip-encoded reply is decompressed before it is decoded.
TEST_F(Transport, ReplyBytesAreDecodedUpToTheFirstBadByte) {
  static const char kGzipped[] =
      "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\xFF\xAB\x56\x32\x35\x30\x30\x54\xB2\xAA\x56\x4A\xCE"
      "\x4F\x49\x55\xB2\x52\x32\x50\xD2\x51\xCA\x2D\x4E\x07\xB2\xD2\xAB\x94\x6A\x6B\x01\xCA\x71"
      "\xA6\xA7\x20\x00\x00\x00";
  // sizeof includes the array's terminating zero, hence the minus one; a length is needed because
  // the data holds embedded zero bytes.
  const std::string gzipped(kGzipped, sizeof kGzipped - 1);
  struct Case {
    const char* what;
    std::string response, text;
  } cases[] = {
      {"plain", RawHttpPeer::Response(200, kOk), kOk},
      {"invalid byte", RawHttpPeer::Response(200, "{\"a\":\"ok\xFF rest\"}"), "{\"a\":\"ok"},
      {"zero byte", RawHttpPeer::Response(200, std::string("{\"a\"\0:1}", 8)), "{\"a\""},
      {"error page kept", RawHttpPeer::Response(500, "<h1>oops</h1>"), "<h1>oops</h1>"},
      {"compressed", RawHttpPeer::Response(200, gzipped, "Content-Encoding: gzip\r\n"),
       R"({"5001":{"code":"0","msg":"gz"}})"},
  };
  for (const auto& c : cases) {
    RawHttpPeer peer({c.response});
    rg_FuWuQiDiZhi = peer.url();
    EXPECT_EQ(rg_FaSongQingQiu("type=9999&u=xxxxxx"), c.text) << c.what;
  }
}

// An unreachable server yields empty text, and parsing that text and reading a path also gives
// empty, so callers see an empty code rather than an error.
TEST_F(Transport, UnreachableServerGivesTheEmptyText) {
  rg_FuWuQiDiZhi = "http://127.0.0.1:" + std::to_string(apitest::ClosedPort());
  const std::string reply = rg_FaSongQingQiu(rg_XinZengQingQiu("t_message", "nr", "\"x\""));
  EXPECT_EQ(reply, "");
  api::JsonHolder h;
  rg_JieXiJSON(h, reply);
  EXPECT_EQ(rg_QuLuJingZhi(h, "//5004.code"), "");
}

TEST_F(Transport, RedirectsAreFollowedButBounded) {
  const std::string to_root = RawHttpPeer::Response(302, "", "Location: /\r\n");
  {
    RawHttpPeer peer({to_root, RawHttpPeer::Response(200, kOk)});
    // PostBytes follows the 302 to its Location and counts the redirect.
    const api::Transfer t = api::PostBytes(peer.url(), "type=9999&u=xxxxxx");
    EXPECT_EQ(t.body, kOk);
    EXPECT_EQ(t.redirects, 1);
    EXPECT_EQ(t.status, 200);
    EXPECT_EQ(peer.requests().size(), 2u);
  }
  {
    RawHttpPeer peer({to_root});  // redirects for ever
    rg_FuWuQiDiZhi = peer.url();
    // Once the redirect limit is passed the transfer fails, and the text helper returns empty
    // rather than the last redirect's body.
    EXPECT_EQ(rg_FaSongQingQiu("type=9999&u=xxxxxx"), "");
    EXPECT_EQ(peer.requests().size(), 11u);  // the request and ten redirects
  }
}

TEST_F(Transport, HeaderLinesAndWhatTheTransferLeaves) {
  RawHttpPeer peer(
      {RawHttpPeer::Response(201, R"({"up":{"code":"0"}})", "Set-Cookie: sid=1; Path=/\r\nLocation: /next\r\n")});
  // The body holds a zero byte and an 0xFF byte, showing that PostBytes sends bytes as given.
  // Extra header lines go out in order, a line that contains CR LF is dropped whole, and header
  // values are converted to GBK.
  const api::Transfer t = api::PostBytes(peer.url(), std::string("\x00\x01\xFF", 3),
                                         {"fy-type:txt;3", "fy_key:k3y", "X-Bad: a\r\nInjected: yes", "X-Name:号"});
  EXPECT_EQ(t.result, 0);
  EXPECT_EQ(t.status, 201);
  // Set-Cookie and Location are read from the response headers even on a 201 that is not followed.
  EXPECT_EQ(t.set_cookie, "sid=1; Path=/");
  EXPECT_EQ(t.location, "/next");
  EXPECT_EQ(t.body, R"({"up":{"code":"0"}})");

  const auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& r = requests[0];
  EXPECT_EQ(BodyOf(r), std::string("\x00\x01\xFF", 3));
  EXPECT_EQ(HeaderOf(r, "fy-type"), "txt;3");
  EXPECT_EQ(HeaderOf(r, "fy_key"), "k3y");
  EXPECT_LT(r.find("fy-type:"), r.find("fy_key:"));
  EXPECT_FALSE(HasHeader(r, "Injected"));
  EXPECT_FALSE(HasHeader(r, "X-Bad"));
  EXPECT_EQ(HeaderOf(r, "X-Name"), "\xBA\xC5");
}

TEST_F(Transport, UploadPostsBytesToTheServerAndDecodesTheReply) {
  // The trailing 0xFF shows that PostToServer decodes the reply like the text path and cuts it
  // there.
  RawHttpPeer peer({RawHttpPeer::Response(200, "{\"up\":{\"msg\":\"a_b\"}}\xFF")});
  rg_FuWuQiDiZhi = peer.url();
  EXPECT_EQ(api::PostToServer("13800000000\r\n", {"fy-type:txt;13", "fy_key:k"}), "{\"up\":{\"msg\":\"a_b\"}}");
  const auto requests = peer.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(BodyOf(requests[0]), "13800000000\r\n");
  EXPECT_EQ(HeaderOf(requests[0], "fy-type"), "txt;13");
}

TEST_F(Transport, OversizedReplyIsAbandoned) {
  const std::string big(4096, 'x');
  // The limit is inclusive. A 4096-byte reply fits a limit of 4096, while a limit of 4095 makes
  // the transfer fail with a nonzero result and an empty body.
  for (size_t limit : {size_t{4096}, size_t{4095}}) {
    RawHttpPeer peer({RawHttpPeer::Response(200, big)});
    const api::Transfer t = api::PostBytes(peer.url(), "type=9999&u=xxxxxx", {}, limit);
    EXPECT_EQ(t.body, limit >= big.size() ? big : "") << limit;
    EXPECT_EQ(t.result == 0, limit >= big.size()) << limit;
  }
}

// A reply that comes too slowly is given up, and what came of it is dropped,
// even a whole JSON object; a reply that keeps coming at a useful pace is
// waited for however long it lasts.
TEST_F(Transport, ATooSlowReplyIsGivenUpAndReadsAsNothing) {
  using std::chrono::milliseconds;
  // A two-second window keeps the test short, so the slow cases must end well within the bound.
  api::SetLowSpeedWindowForTests(std::chrono::seconds(2));
  const milliseconds bound(15000);  // the peer closes by then whatever the client does
  const std::string login = R"({"1002":{"code":"0","msg":"登录成功","tempkey":"k","agentid":"A1"}})";
  const std::string steady(24000, 'x');
  auto head = [](size_t length) {
    return "HTTP/1.1 200 X\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
  };
  struct Case {
    const char* what;
    std::string reply;
    // Judging by the case names, the pace is bytes per step and the pause between steps: 4 bytes
    // per 100 ms is 40 bytes a second, and 200 per 50 ms is 4000.
    RawHttpPeer::Pace pace;
    int result;
    // In the second case the Content-Length promises more than the object, so the client keeps
    // waiting; when the stall trips the window, the complete object already received is discarded.
    std::string body;
  } cases[] = {
      {"40 bytes a second",
       head(4096) + std::string(4096, 'x'),
       {4, milliseconds(100), bound},
       CURLE_OPERATION_TIMEDOUT,
       ""},
      {"a whole object, then nothing, under a longer Content-Length",
       head(1000) + login,
       {16, milliseconds(100), bound},
       CURLE_OPERATION_TIMEDOUT,
       ""},
      {"4000 bytes a second for longer than the window",
       RawHttpPeer::Response(200, steady),
       {200, milliseconds(50), bound},
       CURLE_OK,
       steady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawHttpPeer peer({c.reply}, c.pace);
    const auto start = std::chrono::steady_clock::now();
    const api::Transfer t = api::PostBytes(peer.url(), "type=1002&phone=13800000000&password=p");
    // Ending before the bound shows that the client gave up on its own rather than waiting for the
    // peer to close.
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound) << "the client waited until the peer closed";
    EXPECT_EQ(t.result, c.result);
    EXPECT_EQ(t.body, c.body);
  }
}

}  // namespace
