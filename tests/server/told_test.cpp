// What the server tells on standard error: written by a thread of its own, so
// that a standard error nobody reads holds up no request and no stop; lines it
// has no room for are counted; and no kind of line comes more than once a second.
#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "server/failure.h"
#include "server/held_file.h"
#include "server/http_front.h"
#include "server/http_head.h"
#include "server/server.h"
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

// What a text of standard error accounts for, line by line: refusals told as
// `refused`, alone or carrying "(and N more like it since the last)", or inside
// a count of their kind "N more ... left out"; lines of no kind told as `plain`,
// or inside "N lines were dropped".
struct Tally {
  int refusals = 0, plain = 0;
  int carried = 0, left_out = 0, dropped = 0;  // lines of each count phrase
  std::string unexpected;
};
Tally TallyOf(const std::string& text, const std::string& refused, const std::string& plain) {
  static const std::regex carried(" \\(and (\\d+) more like it since the last\\)");
  static const std::regex left_out("brenvo-server: http: (\\d+) more .+ (was|were) left out");
  static const std::regex dropped("brenvo-server: (\\d+) lines? (was|were) dropped: standard error was not being read");
  Tally t;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    const std::string after = line.rfind(refused, 0) == 0 ? line.substr(refused.size()) : "-";
    if (after.empty()) {
      ++t.refusals;
    } else if (std::regex_match(after, m, carried)) {
      t.refusals += 1 + std::stoi(m[1]);
      ++t.carried;
    } else if (std::regex_match(line, m, left_out)) {
      t.refusals += std::stoi(m[1]);
      ++t.left_out;
    } else if (line == plain) {
      ++t.plain;
    } else if (std::regex_match(line, m, dropped)) {
      t.plain += std::stoi(m[1]);
      ++t.dropped;
    } else if (lines) {
      t.unexpected += line + "\n";
    }
  }
  return t;
}

// With the limit of a kind on and a queue of one line, most lines find no room
// while standard error is not read. Once it is read, each refusal is there
// exactly once, as its line or inside a count of its kind, and only the lines of
// no kind are counted as dropped.
TEST(ToldLines, LinesStandardErrorHasNoRoomForAreCountedOnceItIsRead) {
  ToldInterval interval(std::chrono::milliseconds(50));
  SetToldQueueForTests(1, kToldQueueBytes);
  struct Restore {
    ~Restore() { SetToldQueueForTests(kToldQueueLines, kToldQueueBytes); }
  } restore;
  TooLargeFront front;
  BlockedStderr blocked;  // read before the front stops
  const std::string plain = "brenvo-server: a line of no kind";
  // Refusals for several intervals, so that lines of their kind come after the
  // first and find the queue full, with lines of no kind among them.
  int refusals = 0, plain_lines = 0;
  const auto start = std::chrono::steady_clock::now();
  while (refusals < 20 || std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500)) {
    ASSERT_EQ(PostOnce(front.port(), "large", kPrompt).status, 503) << "request " << refusals;
    if (++refusals % 5 == 0) {
      TellLine(plain);
      ++plain_lines;
    }
  }
  const Tally read = TallyOf(blocked.pipe().ReadUntil([&](const std::string& text) {
    const Tally t = TallyOf(text, TooLargeFront::Line(), plain);
    return t.refusals >= refusals && t.plain >= plain_lines;
  }),
                             TooLargeFront::Line(), plain);
  EXPECT_EQ(read.refusals, refusals) << "before the stop";
  EXPECT_EQ(read.plain, plain_lines) << "before the stop";
  // Nothing more is owed: the stop adds no count, and no line comes twice.
  front.Stop();
  ASSERT_TRUE(FlushToldForTests());
  const std::string text = blocked.pipe().ReadAvailable();
  const Tally all = TallyOf(text, TooLargeFront::Line(), plain);
  EXPECT_EQ(all.refusals, refusals) << text;
  EXPECT_EQ(all.plain, plain_lines) << text;
  EXPECT_GE(all.carried + all.left_out, 1) << "no refusal was counted\n" << text;
  EXPECT_GE(all.dropped, 1) << "no line of no kind was dropped\n" << text;
  EXPECT_EQ(all.unexpected, "");
}

// A count owed is written on a line of its own once its kind has had no line
// for an interval, with no stop or flush to ask for it: here while the writer
// waits on a full pipe that is then read.
TEST(ToldLines, ACountOwedComesOnALineOfItsOwnAfterAQuietInterval) {
  ToldInterval interval(std::chrono::seconds(1));
  BlockedStderr blocked;
  for (int i = 0; i < 3; ++i) TellCause(Told::kReplyTooLarge, "http", "too large");
  const std::regex told("brenvo-server: http: too large\nbrenvo-server: http: 2 more .+ were left out\n");
  const std::string text = blocked.pipe().ReadUntil([&](const std::string& t) { return std::regex_match(t, told); },
                                                    std::chrono::seconds(10));
  EXPECT_TRUE(std::regex_match(text, told)) << text;
}

// A line too large for the queue is dropped while the writer has nothing else
// to write: it is woken to tell the count, of the line's kind or of lines
// dropped, with nothing else told after it.
TEST(ToldLines, ALineLargerThanTheQueueIsCountedAtOnce) {
  SetToldQueueForTests(kToldQueueLines, 100);
  struct Restore {
    ~Restore() { SetToldQueueForTests(kToldQueueLines, kToldQueueBytes); }
  } restore;
  BlockedStderr blocked;
  const std::string large(200, 'x');
  struct Case {
    const char* what;
    std::function<void()> tell;
    std::string count;
  } cases[] = {
      {"of a kind", [&] { TellCause(Told::kReplyNoRoom, "http", large); },
       "brenvo-server: http: 1 more reply with no room in the reply budgets was left out\n"},
      {"of no kind", [&] { TellLine(large); },
       "brenvo-server: 1 line was dropped: standard error was not being read\n"},
  };
  std::string want;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.tell();
    want += c.count;
    const std::string text = blocked.pipe().ReadUntil([&](const std::string& t) { return t.size() >= want.size(); },
                                                      std::chrono::seconds(10));
    EXPECT_EQ(text, want);
  }
}

// A server's stop writes out the counts its kinds still owe, however long
// their limit.
TEST(ToldLines, AServersStopWritesOutTheCountsOwed) {
  ToldInterval interval(std::chrono::minutes(1));
  Server server;
  Options o;
  o.port = 0;
  o.demo = true;
  o.http.reply_memory = 0;  // every reply past 4 KiB is too large
  o.http.reply_spool_bytes = 0;
  const int port = server.Start(o);
  const Json::Value login =
      ParseJson(PostOnce(port, "type=1002&phone=" + o.demo_phone + "&password=" + o.demo_password, kPrompt).body);
  const std::string every_number = "type=5001&userkey=" + login["1002"]["tempkey"].asString() +
                                   "&table=t_numberlist&field=*&condition=agentid=\"" +
                                   login["1002"]["agentid"].asString() + "\"";
  CaptureTold();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(PostOnce(port, every_number, kPrompt).status, 503) << "query " << i;
  server.Stop();
  const std::string err = CapturedTold();
  EXPECT_TRUE(std::regex_match(
      err, std::regex("brenvo-server: http: a reply of \\d+ bytes is larger than each reply budget: [^\n]*\n"
                      "brenvo-server: http: 2 more .+ were left out\n")))
      << err;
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
  const std::regex left_out(
      "brenvo-server: http: (\\d+) more repl(y|ies) too large for the budgets (was|were) left out");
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

// Kinds are counted apart, each WHO of each on its own, and each kind's count
// line says what it counts.
TEST(ToldLines, EachKindHasALimitOfItsOwn) {
  ToldInterval interval(std::chrono::minutes(1));
  CaptureTold();
  for (int i = 0; i < 3; ++i) TellCause(Told::kReplyTooLarge, "http", "too large");
  for (int i = 0; i < 2; ++i) TellCause(Told::kReplyNoRoom, "http", "no room");
  for (int i = 0; i < 2; ++i) TellCause(Told::kRequestFailure, "5004", "failed");
  TellCause(Told::kRequestFailure, "5002", "failed");
  for (int i = 0; i < 2; ++i) TellCause(Told::kNoRoomOnDisk, "http", "cannot write a reply", ENOSPC);
  for (int i = 0; i < 3; ++i) TellFailure("up", FileError("cannot write an upload", ENOSPC));
  for (int i = 0; i < 2; ++i) TellFailure("up", std::runtime_error("broke"));
  for (int i = 0; i < 2; ++i) TellCause(Told::kHttpFailure, "http", "broke");
  FlushTold(std::chrono::seconds(1));  // the counts, as at a stop
  // The lines as told, and the counts of the stop, in no order of their own.
  std::string told;
  std::vector<std::string> counts;
  std::istringstream lines(CapturedTold());
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(" left out")) {
      counts.push_back(line);
    } else {
      told += line + "\n";
    }
  }
  EXPECT_EQ(told,
            "brenvo-server: http: too large\n"
            "brenvo-server: http: no room\n"
            "brenvo-server: 5004: failed\n"
            "brenvo-server: 5002: failed\n"
            "brenvo-server: http: cannot write a reply (No space left on device)\n"
            "brenvo-server: up: cannot write an upload (No space left on device)\n"
            "brenvo-server: up: broke\n"
            "brenvo-server: http: broke\n");
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<std::string>{
                        "brenvo-server: 5004: 1 more failed request of this type was left out",
                        "brenvo-server: http: 1 more reply with no room in the reply budgets was left out",
                        "brenvo-server: http: 1 more request the front could not handle (500) was left out",
                        "brenvo-server: http: 1 more write with no room on disk was left out",
                        "brenvo-server: http: 2 more replies too large for the budgets were left out",
                        "brenvo-server: up: 1 more failed request of this type was left out",
                        "brenvo-server: up: 2 more writes with no room on disk were left out",
                    }));
}

}  // namespace
}  // namespace brenvo::server::testing
