/*
 * Tests reading parsed JSON replies, both through the text functions rg_JieXiJSON, rg_QuLuJingZhi
 * and rg_QuChengYuanShu and through api::Node. A path starting with // walks from the root one
 * dot-separated step at a time: a name selects an object member, and a bracketed number selects an
 * array element. Without //, the whole path is one root member name, or an index on an array root.
 * Scalars read as text and containers as JSON text that parses back to the same value. Anything
 * missing, of the wrong kind or out of range reads as the empty string, and nesting deeper than
 * api::kMaxDepth fails to parse.
 */
#include "shell/api/reply.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/text/reply_utf8.h"

namespace {

const std::string kOneRow = R"({"5001":{"code":0,"msg":"查询成功","dataoA":[{"names":"a","lid":7}]}})";

// The parse result is ignored because every caller passes text the test knows to be valid.
api::JsonHolder Holder(const std::string& text) {
  api::JsonHolder h;
  rg_JieXiJSON(h, text);
  return h;
}

TEST(Reply, ListReplyReadTheUsualWay) {
  api::JsonHolder reply;
  ASSERT_TRUE(rg_JieXiJSON(reply, kOneRow));
  // A numeric code 0 reads as the text "0", the same as a quoted code would.
  EXPECT_EQ(rg_QuLuJingZhi(reply, "//5001.code"), "0");
  EXPECT_EQ(rg_QuLuJingZhi(reply, "//5001.msg"), "查询成功");

  // The rows array is read as JSON text and parsed again into its own holder: the text route that
  // the Node tests below compare against.
  const std::string rows_text = rg_QuLuJingZhi(reply, "//5001.dataoA");
  api::JsonHolder rows;
  ASSERT_TRUE(rg_JieXiJSON(rows, rows_text)) << rows_text;
  ASSERT_EQ(rg_QuChengYuanShu(rows), 1);
  EXPECT_EQ(rg_QuLuJingZhi(rows, "//[0].lid"), "7");
  EXPECT_EQ(rg_QuLuJingZhi(rows, "//[0].names"), "a");
  // Any column of a row past the end reads as empty, whether or not the column exists in other
  // rows.
  for (const char* column : {"lid", "names", "phone"}) {
    EXPECT_EQ(rg_QuLuJingZhi(rows, std::string("//[1].") + column), "") << column;
  }
}

TEST(Reply, ScalarsConvertToText) {
  // Numbers keep their written form where possible: 3.0 stays 3.0, but 0.1 prints with 17
  // significant digits and 1e20 as 1e+20. The largest unsigned 64-bit value reads exactly, and
  // null and the empty string both read as empty.
  const auto h = Holder(R"({"r":[2.5,3.0,3,true,false,null,"s",-4,18446744073709551615,0.1,1e20,-0.0,"",)"
                        R"({"a":[1,"b"]},[],{}]})");
  struct Case {
    int index;
    std::string text;
  } cases[] = {
      {0, "2.5"},
      {1, "3.0"},
      {2, "3"},
      {3, "true"},
      {4, "false"},
      {5, ""},
      {6, "s"},
      {7, "-4"},
      {8, "18446744073709551615"},
      {9, "0.10000000000000001"},
      {10, "1e+20"},
      {11, "-0.0"},
      {12, ""},
      {13, R"({"a":[1,"b"]})"},
      {14, "[]"},
      {15, "{}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rg_QuLuJingZhi(h, "//r.[" + std::to_string(c.index) + "]"), c.text) << c.index;
  }
}

TEST(Reply, PathsFromTheRoot) {
  const auto h = Holder(R"({"5001":{"code":"0","msg":"m","dataoA":{"data":[{"n":"x"},{"n":"y"}],"page":2,"zpage":9},)"
                        R"("a.b":"dotted","":"unnamed","nul":null}})");
  struct Case {
    const char* path;
    std::string text;
  } cases[] = {
      {"//5001.dataoA.data.[1].n", "y"},
      {"//5001.dataoA.zpage", "9"},
      {"//5001.dataoA.data.[ 1].n", "y"},  // atoi skips leading blanks
      {"//5001.dataoA.data.[+1].n", "y"},
      {"//5001.dataoA.data.[1x].n", "y"},  // atoi stops at the first non-digit
      {"//5001.dataoA.data.[].n", "x"},    // no digits read as 0
      {"//5001.dataoA.data.x[1].n", "x"},  // the number starts at the second character
      {"//5001.dataoA.data.[2].n", ""},    // beyond the end
      {"//5001.dataoA.data.[99999999999999999999].n", ""},
      {"//5001.dataoA.data.[-1].n", ""},  // negative index
      {"//5001.dataoA.data.[-0].n", "x"},
      {"//5001.dataoA.data.[1.n", ""},  // no closing bracket
      {"//5001.missing", ""},
      {"//5001.missing.deeper.[3].x", ""},  // null stays null
      {"//5001.nul.[0]", ""},
      {"//5001.nul.[0", ""},           // malformed index even on null
      {"//5001.MSG", ""},              // names are case-sensitive
      {"//5001.a.b", ""},              // "." always separates
      {"//5001..", "unnamed"},         // empty step names the member ""
      {"//5001.code.x", ""},           // member on a string
      {"//5001.dataoA.data.n", ""},    // member on an array
      {"//5001.[0]", ""},              // index on an object
      {"//5001.msg.[0]", ""},          // index on a string
      {"//5001.dataoA.page.[0]", ""},  // index on a number
      {"//5001.dataoA.page.x.y", ""},  // the walk stops at the first wrong kind
      {"5001.code", ""},               // without "//" the path is one member name
      {"/5001", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(rg_QuLuJingZhi(h, c.path), c.text) << c.path;
}

TEST(Reply, ContainerTextsParseBackToTheSameValue) {
  const auto h = Holder(kOneRow);
  const std::string member = rg_QuLuJingZhi(h, "//5001.");  // a final "." ends the walk
  // Reading with //, with a trailing dot or as a bare root member name gives the same text.
  EXPECT_EQ(member, rg_QuLuJingZhi(h, "//5001"));
  EXPECT_EQ(member, rg_QuLuJingZhi(h, "5001"));  // one member of the root
  api::JsonHolder again;
  ASSERT_TRUE(rg_JieXiJSON(again, member));
  EXPECT_EQ(rg_QuLuJingZhi(again, "//code"), "0");
  EXPECT_EQ(rg_QuLuJingZhi(again, "//msg"), "查询成功");
  EXPECT_EQ(rg_QuLuJingZhi(again, "//dataoA.[0].names"), "a");

  api::JsonHolder whole;
  // The path // alone reads the whole root as JSON text, which parses back with every member
  // intact.
  ASSERT_TRUE(rg_JieXiJSON(whole, rg_QuLuJingZhi(h, "//")));
  EXPECT_EQ(rg_QuLuJingZhi(whole, "//5001.dataoA.[0].lid"), "7");
}

TEST(Reply, PathsWithoutSlashesOnAnArrayRoot) {
  const auto h = Holder(R"([{"names":"a"},{"names":"b"}])");
  EXPECT_EQ(rg_QuChengYuanShu(h), 2);
  // Without //, the path is a single step, and on an array root that step is taken as an index.
  EXPECT_EQ(rg_QuLuJingZhi(h, "1"), R"({"names":"b"})");
  EXPECT_EQ(rg_QuLuJingZhi(h, "0"), R"({"names":"a"})");
  EXPECT_EQ(rg_QuLuJingZhi(h, "2"), "");
  EXPECT_EQ(rg_QuLuJingZhi(h, "-1"), "");
  EXPECT_EQ(rg_QuLuJingZhi(h, "names"), R"({"names":"a"})");  // atoi reads 0
}

TEST(Reply, LoginReadsMembersOfTheRootByName) {
  const auto h = Holder(R"({"1002":{"code":"0","tempkey":"k","agentid":"A1",)"
                        R"("dataoA":[{"types":"0","phone":"138","cgint":"1"}]}})");
  api::JsonHolder inner;
  // The root member is parsed again into its own holder and then read by bare member names.
  ASSERT_TRUE(rg_JieXiJSON(inner, rg_QuLuJingZhi(h, "1002")));
  EXPECT_EQ(rg_QuLuJingZhi(inner, "tempkey"), "k");
  EXPECT_EQ(rg_QuLuJingZhi(inner, "agentid"), "A1");
  EXPECT_EQ(rg_QuLuJingZhi(inner, "//dataoA.[0].cgint"), "1");
  // Reading a missing member does not add it.
  const int32_t before = rg_QuChengYuanShu(inner);
  EXPECT_EQ(rg_QuLuJingZhi(inner, "nothing"), "");
  EXPECT_EQ(rg_QuChengYuanShu(inner), before);
}

TEST(Reply, BadRepliesReadEmpty) {
  std::string deep;
  // 100000 opening brackets with none closed; the parse must fail rather than follow that depth.
  for (int i = 0; i < 100000; ++i) deep += "[";
  std::string too_deep;
  // Wraps 1 in kMaxDepth+1 objects and then once more in {"5001":, giving kMaxDepth+2 levels even
  // though every brace is closed.
  for (int i = 0; i < api::kMaxDepth + 1; ++i) too_deep = "{\"a\":" + too_deep;
  too_deep = "{\"5001\":" + too_deep + "1" + std::string(api::kMaxDepth + 1, '}') + "}";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty reply of a failed transfer", ""},
      {"blanks", "  \r\n"},
      {"error page", "<html><body>502 Bad Gateway</body></html>"},
      {"cut reply", R"({"5001":{"code":"0","dataoA":[{"lid":1},{"lid":2)"},
      {"cut inside a string", R"({"5001":{"code":"0","msg":"abc)"},
      {"missing value", R"({"5001":{"code":})"},
      {"invalid UTF-8 cuts the text", "{\"5001\":{\"code\":\"0\",\"msg\":\"a\xFF\"}}"},
      {"zero byte cuts the text", std::string("{\"5001\":{\"code\":\"0\"\0}}", 22)},
      {"unclosed nesting", deep},
      {"closed nesting beyond the limit", too_deep},
  };
  for (const auto& c : cases) {
    api::JsonHolder h;
    // Each bad text leaves a fresh holder with no members and every listed path reading empty.
    EXPECT_FALSE(rg_JieXiJSON(h, c.text)) << c.what;
    EXPECT_EQ(rg_QuChengYuanShu(h), 0) << c.what;
    for (const char* path : {"//5001.code", "//5001", "5001", "//", "//[0]", "0"}) {
      EXPECT_EQ(rg_QuLuJingZhi(h, path), "") << c.what << " " << path;
    }
  }
}

TEST(Reply, NestingWithinTheLimitParses) {
  std::string text = "7";
  // kMaxDepth-2 arrays around 7 parse, and a path of as many [0] steps reaches the 7.
  for (int i = 0; i < api::kMaxDepth - 2; ++i) text = "[" + text + "]";
  api::JsonHolder h;
  EXPECT_TRUE(rg_JieXiJSON(h, text));
  std::string path = "//";
  for (int i = 0; i < api::kMaxDepth - 2; ++i) path += std::string(i ? "." : "") + "[0]";
  EXPECT_EQ(rg_QuLuJingZhi(h, path), "7");
}

TEST(Reply, ArraysAndObjectsNestToTheSameLimit) {
  // Nesting of `depth` levels, each an array or an object as `kinds` says in turn,
  // around `inner`; and the path to the innermost value.
  auto nest = [](int depth, const std::string& kinds, const std::string& inner) {
    std::string open, close, path = "//";
    for (int i = 0; i < depth; ++i) {
      const bool array = kinds[static_cast<size_t>(i) % kinds.size()] == 'a';
      open += array ? "[" : "{\"k\":";
      close = (array ? "]" : "}") + close;
      path += std::string(i ? "." : "") + (array ? "[0]" : "k");
    }
    return std::make_pair(open + inner + close, path);
  };
  struct Case {
    const char* kinds;
    std::string inner, read;
  } cases[] = {{"a", "7", "7"},      {"o", "7", "7"},   {"ao", "7", "7"},
               {"oa", "\"x\"", "x"}, {"a", "[]", "[]"}, {"o", "{}", "{}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kinds) + " around " + c.inner);
    // An empty array or object inside counts as one level itself.
    const int outer = api::kMaxDepth - (c.inner == "[]" || c.inner == "{}" ? 1 : 0);
    auto [deepest, path] = nest(outer, c.kinds, c.inner);
    api::JsonHolder h;
    ASSERT_TRUE(rg_JieXiJSON(h, deepest));
    EXPECT_EQ(rg_QuLuJingZhi(h, path), c.read);
    // One level more must fail in both parsers: the holder's parse returns false, and api::Parse
    // yields neither an array nor an object.
    auto [beyond, unused] = nest(outer + 1, c.kinds, c.inner);
    EXPECT_FALSE(rg_JieXiJSON(h, beyond));
    EXPECT_FALSE(api::Parse(beyond).IsArray() || api::Parse(beyond).IsObject());
  }
  // Brackets inside strings are text, not nesting.
  api::JsonHolder h;
  const std::string brackets(200, '[');
  // Within the string, the escaped quote and brace neither end it nor open a level, so the whole
  // run reads back as text.
  ASSERT_TRUE(rg_JieXiJSON(h, "{\"msg\":\"" + brackets + "\\\"{\"}"));
  EXPECT_EQ(rg_QuLuJingZhi(h, "//msg"), brackets + "\"{");
}

TEST(Reply, FailedParseKeepsWhatTheHolderHad) {
  api::JsonHolder h;
  ASSERT_TRUE(rg_JieXiJSON(h, kOneRow));
  EXPECT_FALSE(rg_JieXiJSON(h, R"({"5001":{"code":"1")"));
  // The cut text failed to parse, so the earlier reply still reads.
  EXPECT_EQ(rg_QuLuJingZhi(h, "//5001.code"), "0");
  // A scalar parses but is neither object nor array.
  EXPECT_FALSE(rg_JieXiJSON(h, "5"));
  // Yet the scalar replaces the holder's content: it now has no members, and // reads 5.
  EXPECT_EQ(rg_QuChengYuanShu(h), 0);
  EXPECT_EQ(rg_QuLuJingZhi(h, "//"), "5");
  EXPECT_EQ(rg_QuLuJingZhi(h, "//x"), "");
}

TEST(Reply, StringsReadAsValidText) {
  const auto h = Holder(R"({"a":"x\u0000y","b":"\udc00z","c":"\ud83d\ude00","d":"\u53f7"})");
  EXPECT_EQ(rg_QuLuJingZhi(h, "//a"), "x");  // a zero ends the text
  EXPECT_EQ(rg_QuLuJingZhi(h, "//c"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(rg_QuLuJingZhi(h, "//d"), "号");
  const std::string b = rg_QuLuJingZhi(h, "//b");
  EXPECT_EQ(plat::text::DecodeReplyUtf8(b), b);
}

// A list loader reading through Node gets exactly the texts of the re-parse route.
TEST(Reply, NodeReadsMatchTheTextRoute) {
  const std::string reply = R"({"5001":{"code":"0","dataoA":[)"
                            R"({"uid":1,"names":"张三","phone":"138","status":"0","sex":null,"w":2.50},)"
                            R"({"uid":2,"names":"李\"四","phone":"","extra":{"k":[1,2]},"w":-1e-7},)"
                            R"({"uid":3,"names":"","flag":true},)"
                            R"(7,"text",null,[1,2]]}})";
  api::JsonHolder holder;
  ASSERT_TRUE(rg_JieXiJSON(holder, reply));
  api::JsonHolder rows_by_text;
  rg_JieXiJSON(rows_by_text, rg_QuLuJingZhi(holder, "//5001.dataoA"));

  // Node reads straight from the holder's document, without the text round trip.
  const api::Node rows = holder.Root().At("//5001.dataoA");
  ASSERT_EQ(rows.Count(), rg_QuChengYuanShu(rows_by_text));
  const char* columns[] = {"uid", "names", "phone", "status", "sex", "w", "extra", "flag", "none"};
  // Indexes run from -1 to one past the end, and the columns include some that no row has, so
  // out-of-range and missing reads are compared too.
  for (int i = -1; i <= rows.Count(); ++i) {
    for (const char* column : columns) {
      const std::string path = "//[" + std::to_string(i) + "]." + column;
      EXPECT_EQ(rows.Read(path), rg_QuLuJingZhi(rows_by_text, path)) << path;
    }
    const std::string whole = "//[" + std::to_string(i) + "]";
    EXPECT_EQ(rows.Read(whole), rg_QuLuJingZhi(rows_by_text, whole)) << whole;
    // Element and Member give the same text as the path route, including the empty string for rows
    // that are not objects.
    EXPECT_EQ(rows.Element(i).Member("names").Text(), rg_QuLuJingZhi(rows_by_text, whole + ".names")) << i;
  }
}

// A loop over rows meets every element of an array in order, and nothing at all of
// anything else: a refusal, a paged object, a scalar, a failed reply.
TEST(Reply, ElementsVisitTheRowsOfAnArrayOnly) {
  const api::Node reply =
      api::Parse(R"({"rows":[{"n":"a"},7,null,[1],{"n":"d"}],"paged":{"data":[],"page":"1"},"one":"x","zero":0})");
  std::vector<std::string> seen;
  // Every element is visited in order whatever its kind, and null reads as empty.
  for (const api::Node row : reply.Member("rows").Elements()) seen.push_back(row.Text());
  EXPECT_EQ(seen, (std::vector<std::string>{R"({"n":"a"})", "7", "", "[1]", R"({"n":"d"})"}));
  EXPECT_EQ(reply.Member("rows").Elements().size(), 5);

  for (const char* name : {"paged", "one", "zero", "missing"}) {
    // An object, a scalar or a missing member gives an empty range whose begin equals its end.
    const api::ElementRange none = reply.Member(name).Elements();
    EXPECT_TRUE(none.empty()) << name;
    EXPECT_EQ(none.begin(), none.end()) << name;
  }
  EXPECT_TRUE(reply.Member("paged").Member("data").Elements().empty());
  // A failed parse and a default-built range are empty as well.
  EXPECT_TRUE(api::Parse("not json").Elements().empty());
  EXPECT_TRUE(api::ElementRange().empty());
}

// The range holds the reply: a loop over the rows of a temporary reply reads valid
// rows, and rows kept from it stay readable after it is gone.
TEST(Reply, ElementsKeepTheirReplyAlive) {
  std::string text = R"({"5001":{"dataoA":[)";
  constexpr int kRows = 100000;
  // Builds rows with uid 0 to 99999, whose sum is 100000*99999/2 = 4999950000.
  for (int i = 0; i < kRows; ++i) text += (i == 0 ? "" : ",") + std::string(R"({"uid":)") + std::to_string(i) + "}";
  text += "]}}";
  int64_t sum = 0;
  int count = 0;
  api::Node last;
  // The reply from api::Parse is a temporary, and the range keeps it alive for the whole loop.
  for (const api::Node row : api::Parse(text).At("//5001.dataoA").Elements()) {
    sum += std::stoll(row.Member("uid").Text());
    ++count;
    // last is read after the loop, when the temporary reply is gone, so the row must keep its
    // document itself.
    last = row;
  }
  EXPECT_EQ(count, kRows);
  EXPECT_EQ(sum, int64_t{kRows} * (kRows - 1) / 2);
  EXPECT_EQ(last.Member("uid").Text(), std::to_string(kRows - 1));
}

TEST(Reply, NodesOutliveTheirHolderAndShareTheDocument) {
  api::Node row;
  {
    api::JsonHolder h;
    rg_JieXiJSON(h, kOneRow);
    // row comes from a holder that ends at the closing brace of this block.
    row = h.Root().At("//5001.dataoA.[0]");
  }
  EXPECT_TRUE(row.IsObject());
  EXPECT_EQ(row.Read("//names"), "a");
  EXPECT_EQ(row.Member("lid").Text(), "7");
  // The row has two members, names and lid, as in kOneRow.
  EXPECT_EQ(row.Count(), 2);

  // Readers on several threads share one parsed reply.
  std::vector<std::thread> readers;
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    // Each thread counts into its own slot of ok, and all of them read the same row.
    readers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) ok[t] += row.Read("//lid") == "7";
    });
  }
  for (auto& r : readers) r.join();
  // 200 matches per thread show that every read found 7.
  for (int n : ok) EXPECT_EQ(n, 200);
}

}  // namespace
