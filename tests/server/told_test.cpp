// What the server tells on standard error: written by a thread of its own, so
// that a standard error nobody reads holds up no request and no stop; lines it
// has no room for are counted; and no kind of line comes more than once a second.
#include <cmath>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "server/failure.h"
#include "server/held_file.h"
#include "server/http_front.h"
#include "server/http_head.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_fixture.h"
#include "tests/server/told.h"

namespace brenvo::server::testing {
namespace {

constexpr size_t kLargeBody = 5000;

// A front whose replies to "large" are past both reply budgets, which are 0:
// each such request is refused as too large with a line on standard error.
class TooLargeFront {
 public:
  TooLargeFront() : front_(Limits(), Handler(), folder_.path()) { port_ = front_.Start("127.0.0.1", 0); }
  ~TooLargeFront() { Stop(); }

  int port() const { return port_; }
  // The line each refusal tells.
  static std::string Line() {
    const size_t reply = ReplyHead(200, kLargeBody, false).size() + kLargeBody;
    return "brenvo-server: http: a reply of " + std::to_string(reply) +
           " bytes is larger than each reply budget: 0 bytes in memory, 0 bytes on disk";
  }
  // Stops the front and writes out what was told, as a server's stop does.
  void Stop() {
    if (stopped_) return;
    stopped_ = true;
    front_.Stop();
    FlushTold(std::chrono::seconds(1));
  }

 private:
  static HttpLimits Limits() {
    HttpLimits limits;
    limits.workers = 2;
    limits.reply_memory = 0;
    limits.reply_spool_bytes = 0;
    return limits;
  }
  static HttpHandler Handler() {
    HttpHandler handler;
    handler.handle = [](HttpRequest& request) {
      return HttpReply{200, request.body == "large" ? std::string(kLargeBody, 'x') : std::string("served")};
    };
    handler.refusal = [](const HttpHead*, int status, RefusalKind kind) {
      return kind == RefusalKind::kReplyTooLarge ? std::string("too large") : "refused " + std::to_string(status);
    };
    return handler;
  }

  UploadFolder folder_{""};
  HttpFront front_;
  int port_ = 0;
  bool stopped_ = false;
};

// How long a request may take to be answered before the test reads it as held up.
constexpr std::chrono::seconds kPrompt(5);

// Runs `stop` on a thread of its own; whether it ended within `limit`. A stop
// that did not is waited for when the returned object goes.
std::pair<bool, std::future<void>> StopsWithin(std::function<void()> stop, std::chrono::seconds limit) {
  std::future<void> done = std::async(std::launch::async, std::move(stop));
  const bool in_time = done.wait_for(limit) == std::future_status::ready;
  return {in_time, std::move(done)};
}

TEST(ToldLines, AStandardErrorNobodyReadsHoldsUpNoRequestAndNoStop) {
  // Torn down in this order: the pipe is read, a stop still running is waited
  // for, and only then does the front go.
  TooLargeFront front;
  std::future<void> late_stop;
  BlockedStderr blocked;
  // Far more lines than workers: a worker that wrote its line itself would wait
  // on the pipe, and after two of them no request would be answered.
  for (int i = 0; i < 20; ++i) {
    const RawReply r = PostOnce(front.port(), "large", kPrompt);
    ASSERT_EQ(r.status, 503) << "request " << i << " was not answered";
    EXPECT_EQ(r.body, "too large");
  }
  EXPECT_EQ(PostOnce(front.port(), "ok", kPrompt).body, "served");
  auto [in_time, stop] = StopsWithin([&front] { front.Stop(); }, std::chrono::seconds(5));
  EXPECT_TRUE(in_time) << "the stop waited on standard error";
  late_stop = std::move(stop);
}

TEST(ToldLines, LinesStandardErrorHasNoRoomForAreCountedOnceItIsRead) {
  SetToldQueueForTests(4, kToldQueueBytes);
  struct Restore {
    ~Restore() { SetToldQueueForTests(kToldQueueLines, kToldQueueBytes); }
  } restore;
  TooLargeFront front;
  BlockedStderr blocked;  // read before the front stops
  constexpr int kRefusals = 20;
  for (int i = 0; i < kRefusals; ++i)
    ASSERT_EQ(PostOnce(front.port(), "large", kPrompt).status, 503) << "request " << i;
  // Every refusal is in the pipe once it is read: as its line, or in a count of lines dropped.
  const std::regex dropped("brenvo-server: (\\d+) lines? (was|were) dropped: standard error was not being read");
  int told = 0, counts = 0;
  std::string unexpected;
  auto tally = [&](const std::string& text) {
    told = counts = 0;
    unexpected.clear();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (line == TooLargeFront::Line()) {
        ++told;
      } else if (std::regex_match(line, m, dropped)) {
        told += std::stoi(m[1]);
        ++counts;
      } else if (lines) {
        unexpected += line + "\n";
      }
    }
    return told >= kRefusals;
  };
  tally(blocked.pipe().ReadUntil(tally));
  EXPECT_EQ(told, kRefusals);
  EXPECT_GE(counts, 1) << "no line counts the lines dropped";
  EXPECT_EQ(unexpected, "");
}

// Refusals sent one after another for a while: with standard error a file,
// each kind is told at most once a second, and what was left out is counted.
TEST(ToldLines, EachKindIsToldAtMostOnceASecondWithTheRestCounted) {
  ToldInterval interval(std::chrono::seconds(1));
  TooLargeFront front;
  CaptureTold();
  const auto start = std::chrono::steady_clock::now();
  int refusals = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
    ASSERT_EQ(PostOnce(front.port(), "large", kPrompt).status, 503);
    ++refusals;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  front.Stop();  // tells what is still owed
  const std::string err = CapturedTold();
  const std::string refused = TooLargeFront::Line();
  const std::regex count_after(" \\(and (\\d+) more like it since the last\\)");
  const std::regex left_out("brenvo-server: http: (\\d+) more like the last (was|were) left out");
  int lines = 0, told = 0;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    const std::string after = line.rfind(refused, 0) == 0 ? line.substr(refused.size()) : "-";
    if (after.empty()) {
      ++told;
    } else if (std::regex_match(after, m, count_after)) {
      told += 1 + std::stoi(m[1]);
    } else if (std::regex_match(line, m, left_out)) {
      told += std::stoi(m[1]);
    } else {
      ADD_FAILURE() << "unexpected line: " << line;
      continue;
    }
    ++lines;
  }
  EXPECT_LE(lines, 1 + static_cast<int>(std::ceil(seconds))) << refusals << " refusals in " << seconds << " s:\n"
                                                             << err;
  EXPECT_EQ(told, refusals) << err;
}

// Kinds are counted apart: a request's failure for each request type, and no
// room on disk whichever part of the server met it.
TEST(ToldLines, EachKindHasALimitOfItsOwn) {
  ToldInterval interval(std::chrono::minutes(1));
  CaptureTold();
  for (int i = 0; i < 3; ++i) TellCause(Told::kReplyTooLarge, "http", "too large");
  for (int i = 0; i < 2; ++i) TellCause(Told::kReplyNoRoom, "http", "no room");
  for (int i = 0; i < 2; ++i) TellCause(Told::kRequestFailure, "5004", "failed");
  TellCause(Told::kRequestFailure, "5002", "failed");
  TellCause(Told::kNoRoomOnDisk, "http", "cannot write a reply", ENOSPC);
  TellFailure("up", FileError("cannot write an upload", ENOSPC));
  TellCause(Told::kHttpFailure, "http", "broke");
  FlushTold(std::chrono::seconds(1));  // the counts, as at a stop
  EXPECT_EQ(CapturedTold(),
            "brenvo-server: http: too large\n"
            "brenvo-server: http: no room\n"
            "brenvo-server: 5004: failed\n"
            "brenvo-server: 5002: failed\n"
            "brenvo-server: http: cannot write a reply (No space left on device)\n"
            "brenvo-server: http: broke\n"
            "brenvo-server: http: 1 more like the last was left out\n"
            "brenvo-server: http: 2 more like the last were left out\n"
            "brenvo-server: up: 1 more like the last was left out\n"
            "brenvo-server: 5004: 1 more like the last was left out\n");
}

}  // namespace
}  // namespace brenvo::server::testing
