// Replies with rows: they are written a row at a time, with the bytes the tree of
// every row gave, and a server that answers large lists gives their memory back.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "server/service_common.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_fixture.h"
#include "tests/support/server_process.h"

namespace brenvo::server::testing {
namespace {

// Where two replies first differ, with the bytes around it.
std::string Difference(const std::string& got, const std::string& want) {
  const size_t at =
      static_cast<size_t>(std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
  if (at == got.size() && at == want.size()) return "equal";
  auto around = [&](const std::string& s) { return s.substr(at < 40 ? 0 : at - 40, 100); };
  std::ostringstream out;
  out << "differ at byte " << at << " of " << got.size() << " / " << want.size() << "\n  got:  " << around(got)
      << "\n  want: " << around(want);
  return out.str();
}

// Rows of a statement on a database file, each column's text with its exact bytes.
std::vector<std::vector<std::string>> ReadRows(const std::string& db_path, const std::string& sql,
                                               const std::vector<std::string>& params) {
  sqlite3* db = nullptr;
  std::vector<std::vector<std::string>> rows;
  EXPECT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << ": " << sql;
  for (size_t i = 0; st && i < params.size(); ++i) {
    sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].data(), static_cast<int>(params[i].size()),
                      SQLITE_TRANSIENT);
  }
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class Replies : public ServerTest {
 protected:
  // Numbers of the merchant whose names and phones JSON must write with care.
  void AddNumbersToEscape(const Session& s) {
    const std::string values[] = {
        "中文号码名称",
        "引号\"与反斜杠\\和\\\"",
        "控制\x01\x02\x1f\t\n\r\b\f字符\x7f",
        "斜杠/与</script>",
        "",
        "表情😀与\u2028分隔\u00e9",
        "坏字节\xff\xfe\xc3",
        std::string("零\0字节", sizeof("零\0字节") - 1),
        std::string(3000, 'x') + "长" + std::string(3000, '"'),
        "{\"不是\":[\"对象\"]}",
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO t_numberlist (agentid, tid, serialnumber, phone, names, status, "
                                 "creationtime) VALUES (?, ?, ?, ?, ?, '0', '2026-01-01 00:00:00')",
                                 -1, &st, nullptr),
              SQLITE_OK);
    int serial = 0;
    for (const auto& v : values) {
      const std::string phone = v.empty() ? "" : "1390000" + std::to_string(1000 + serial);
      const std::string fields[] = {s.agentid, "7", std::to_string(1000000001 + serial++), phone, v};
      for (int i = 0; i < 5; ++i) {
        sqlite3_bind_text(st, i + 1, fields[i].data(), static_cast<int>(fields[i].size()), SQLITE_TRANSIENT);
      }
      EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
};

// Each query's reply against its rows read past the server, put into one tree
// and written at once by WriteJson.
TEST_F(Replies, RowsAreWrittenAsTheTreeOfEveryRowWouldBe) {
  Session s = NewMerchant("13811110000");
  AddNumbersToEscape(s);
  const std::string all = "agentid=\"" + s.agentid + "\"";
  const std::string none = all + " and tid=\"none\"";
  const std::string numbers = "bid, agentid, tid, serialnumber, phone, names, status, creationtime";
  const std::vector<std::string> number_columns = {"bid",   "agentid", "tid",    "serialnumber",
                                                   "phone", "names",   "status", "creationtime"};
  struct Case {
    const char* what;
    std::string table, field, condition, sort;
    std::string paging;                // "&page=P&num=N", or none
    std::vector<std::string> columns;  // as the server names them, in the field's order
    std::string select, where, order;  // the reference's statement
    bool paged = false;
    int page = 0, num = 0;
  } cases[] = {
      {"every column, no page", "t_numberlist", "*", all, "", "", number_columns, numbers, "", "bid"},
      {"newest first, page -1", "t_numberlist", "*", all, "bid DESC", "&page=-1&num=0", number_columns, numbers, "",
       "bid DESC"},
      {"a repeated column",
       "t_numberlist",
       "names,phone,names",
       all,
       "",
       "",
       {"names", "phone", "names"},
       "names, phone, names",
       "",
       "bid"},
      {"second page of three rows", "t_numberlist", "*", all, "bid ASC", "&page=1&num=3", number_columns, numbers, "",
       "bid", true, 1, 3},
      {"a page past the end",
       "t_numberlist",
       "phone,names",
       all,
       "",
       "&page=9&num=4",
       {"phone", "names"},
       "phone, names",
       "",
       "bid",
       true,
       9,
       4},
      {"every row on one page", "t_numberlist", "*", all, "bid DESC", "&page=0&num=1000", number_columns, numbers, "",
       "bid DESC", true, 0, 1000},
      {"no rows, no page", "t_numberlist", "*", none, "", "", number_columns, numbers, " AND tid = 'none'", "bid"},
      {"no rows, paged", "t_numberlist", "*", none, "", "&page=0&num=50", number_columns, numbers, " AND tid = 'none'",
       "bid", true, 0, 50},
      {"a password column",
       "t_agent_operator",
       "names,password,phone",
       all,
       "",
       "",
       {"names", "password", "phone"},
       "names, '', phone",
       "",
       "lid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reply =
        PostBytes(plat::text::ToGbk("type=5001&userkey=" + s.key + "&table=" + c.table + "&field=" + c.field +
                                    "&condition=" + c.condition + "&sort=" + c.sort + c.paging));
    const std::string from = " FROM " + c.table + " WHERE agentid = ?" + c.where;
    std::string sql = "SELECT " + c.select + from + " ORDER BY " + c.order;
    int64_t page = c.page, zpage = 0;
    if (c.paged) {
      const int64_t total = std::stoll(ReadRows(DatabaseFile(), "SELECT COUNT(*)" + from, {s.agentid})[0][0]);
      zpage = (total + c.num - 1) / c.num;
      page = std::min<int64_t>(page, std::max<int64_t>(zpage - 1, 0));
      sql += " LIMIT " + std::to_string(c.num) + " OFFSET " + std::to_string(page * c.num);
    }
    Json::Value rows(Json::arrayValue);
    for (const auto& values : ReadRows(DatabaseFile(), sql, {s.agentid})) {
      Json::Value row(Json::objectValue);
      for (size_t i = 0; i < c.columns.size(); ++i) row[c.columns[i]] = values[i];
      rows.append(row);
    }
    const Json::Value::ArrayIndex count = rows.size();
    Json::Value inner = Body("0", "查询成功");
    if (c.paged) {
      inner["dataoA"]["data"] = std::move(rows);
      inner["dataoA"]["page"] = static_cast<Json::Int64>(page);
      inner["dataoA"]["zpage"] = static_cast<Json::Int64>(zpage);
    } else {
      inner["dataoA"] = std::move(rows);
    }
    const std::string want = Wrap("5001", inner);
    EXPECT_TRUE(reply == want) << Difference(reply, want);
    EXPECT_EQ(count > 0, std::string(c.where).empty());
    // Each column once in each row, however often the field names it.
    for (const auto& column : c.columns) EXPECT_EQ(Occurrences(reply, "\"" + column + "\":"), count) << column;
  }
  // The count form.
  const std::string counted = PostBytes(
      plat::text::ToGbk("type=5001&userkey=" + s.key + "&table=t_numberlist&field=COUNT(*)&condition=" + all));
  Json::Value row(Json::objectValue);
  row["COUNT(*)"] = "10";
  Json::Value inner = Body("0", "查询成功");
  inner["dataoA"].append(row);
  EXPECT_EQ(counted, Wrap("5001", inner));
}

// The rows' place is found by where the reply with none and with one differ,
// not by looking for "[]" in its text.
TEST(RowsReply, WritesWhatTheTreeWouldWhereverTheRowsGo) {
  Json::Value row(Json::objectValue);
  row["b"] = "[]";
  row["a"] = "],[";
  struct Case {
    const char* what;
    std::vector<std::string> path;
    int rows;
  } cases[] = {{"at the top", {"list"}, 2}, {"deeper", {"x", "data"}, 3}, {"none", {"x", "data"}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json::Value root(Json::objectValue);
    root["aaa"] = "[]";
    root["x"]["msg"] = "[] []";
    root["x"]["zz"] = Json::Value(Json::arrayValue);
    Json::Value* at = &root;
    for (const auto& m : c.path) at = &(*at)[m];
    *at = Json::Value(Json::arrayValue);
    RowsReply reply(root, c.path, static_cast<size_t>(c.rows));
    for (int i = 0; i < c.rows; ++i) {
      reply.Add(row);
      at->append(row);
    }
    const std::string want = WriteJson(root);
    const std::string got = reply.Finish();
    EXPECT_TRUE(got == want) << Difference(got, want);
  }
}

// A server process answers 13 unpaged queries of every number of a merchant with
// 100 000 more numbers (field=*, no page, a reply of 15 MiB) one after another.
// Its resident memory after the 13th stays within 32 MiB of what it was after the
// first: each reply's memory goes back to the system. Under a sanitizer resident
// memory says nothing of the allocator the server runs with, so one query runs
// and the bound is skipped.
TEST(RepliesMemory, UnpagedQueriesOfAHundredThousandRowsLeaveMemoryWhereTheFirstLeftIt) {
  constexpr int kNumbers = 100000;
  constexpr size_t kMargin = size_t{32} << 20;
  const int queries = brenvo::test::kSanitizedBuild ? 1 : 13;
  test::DemoServer demo(BRENVO_SERVER_EXE, kNumbers);
  ASSERT_TRUE(demo.ready());
  test::ServerProcess& server = demo.process();
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  client.set_read_timeout(120, 0);
  const std::string query = demo.NumbersQuery("&sort=");
  auto count = client.Post("/",
                           "type=5001&userkey=" + demo.key() +
                               "&table=t_numberlist&field=COUNT(*)&condition=agentid=\"" + demo.agentid() + "\"",
                           "application/x-www-form-urlencoded");
  ASSERT_TRUE(count);
  const size_t rows = std::stoul(ParseJson(count->body)["5001"]["dataoA"][0]["COUNT(*)"].asString());
  ASSERT_GT(rows, static_cast<size_t>(kNumbers));

  std::vector<size_t> resident;
  for (int i = 0; i < queries; ++i) {
    auto reply = client.Post("/", query, "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply) << "query " << i + 1;
    // Every row came: one object each (no value of these rows holds a brace).
    const std::string& body = reply->body;
    ASSERT_EQ(std::count(body.begin(), body.end(), '{'), static_cast<std::ptrdiff_t>(rows + 2)) << "query " << i + 1;
    EXPECT_EQ(body.substr(body.size() - 24), "],\"msg\":\"查询成功\"}}");
    // The next request on the connection is read only once the reply has gone.
    ASSERT_TRUE(client.Post("/", "type=9999", "application/x-www-form-urlencoded"));
    resident.push_back(server.Resident());
  }
  const size_t peak = server.PeakResident();
  EXPECT_EQ(server.Stop(), 0);
  std::ostringstream figures;
  figures << "resident MiB after each query:";
  for (size_t r : resident) figures << " " << (r >> 20);
  figures << "; peak " << (peak >> 20);
  if (brenvo::test::kSanitizedBuild) {
    GTEST_SKIP() << "resident memory is not measured under a sanitizer (" << figures.str() << ")";
  }
  EXPECT_LE(resident.back(), resident.front() + kMargin) << figures.str();
}

// Twelve clients ask a server process for every number of a merchant with 40 000
// more numbers (replies of some 6.5 MB) and read them slowly, through a small
// receive window. Replies waiting for them may take 8 MiB of memory (the
// server's --reply-memory); the rest wait in files. Resident memory, sampled
// throughout, stays within that budget and a margin for the one reply being
// built (twice its size: it is copied once as its head goes before it) and 16
// MiB more of everything else, over what it was after the same query read at
// once. A server check and a paged query are answered meanwhile; then every
// reply is read to its end at full speed and is, byte for byte, the reply read
// at once; and the files are gone. Under a sanitizer the bound is skipped.
TEST(RepliesMemory, SlowReadersOfLargeRepliesHoldNoMoreThanTheReplyBudget) {
  constexpr int kNumbers = 40000, kReaders = 12;
  constexpr size_t kBudget = size_t{8} << 20;
  constexpr double kReadRate = 40 << 10;  // bytes a second, each
  test::DemoServer demo(BRENVO_SERVER_EXE, kNumbers, {"--reply-memory", "8", "--reply-disk", "1024"});
  ASSERT_TRUE(demo.ready());
  test::ServerProcess& server = demo.process();
  httplib::Client client("127.0.0.1", server.port());
  client.set_keep_alive(true);
  client.set_read_timeout(120, 0);
  auto post = [&](const std::string& body) {
    auto r = client.Post("/", body, "application/x-www-form-urlencoded");
    return r ? r->body : std::string();
  };
  const std::string query = demo.NumbersQuery();
  const std::string want = post(query);
  ASSERT_GT(want.size(), size_t{6} << 20);
  ASSERT_EQ(ParseJson(post("type=9999"))["9999"]["code"].asString(), "0");
  const size_t before = server.Resident();
  const size_t bound = kBudget + 2 * want.size() + (size_t{16} << 20);

  struct Reader {
    int fd = -1;
    std::string got;
  };
  std::vector<Reader> readers(kReaders);
  for (auto& r : readers) {
    r.fd = ConnectTo(server.port(), 4096);
    ASSERT_TRUE(SendAll(r.fd, PostHead(query.size()) + query));
  }
  auto every_reply_began = [&] {
    return std::all_of(readers.begin(), readers.end(), [](const Reader& r) { return r.got.size() >= 12; });
  };
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(90);
  std::optional<std::chrono::steady_clock::time_point> all_began;
  size_t highest = before;
  bool answered_meanwhile = false;
  std::vector<char> buf(64 << 10);
  // Until every reply has begun, and a second more.
  while (std::chrono::steady_clock::now() < deadline &&
         (!all_began || std::chrono::steady_clock::now() - *all_began < std::chrono::seconds(1))) {
    const double owed = kReadRate * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& r : readers) {
      if (static_cast<double>(r.got.size()) >= owed) continue;
      const size_t want_now = std::min(buf.size(), static_cast<size_t>(owed) - r.got.size() + 1);
      const ssize_t n = recv(r.fd, buf.data(), want_now, MSG_DONTWAIT);
      if (n > 0) r.got.append(buf.data(), static_cast<size_t>(n));
    }
    highest = std::max(highest, server.Resident());
    if (!all_began && every_reply_began()) {
      all_began = std::chrono::steady_clock::now();
      // Small replies still come while the large ones wait.
      EXPECT_EQ(ParseJson(post("type=9999"))["9999"]["code"].asString(), "0");
      const Json::Value page = ParseJson(post(demo.NumbersQuery("&page=0&num=50")));
      answered_meanwhile = page["5001"]["dataoA"]["data"].size() == 50;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(all_began) << "not every reply began within 90 s";
  EXPECT_TRUE(answered_meanwhile);
  // The spool folder: named after the database file with symbolic links resolved.
  const std::string spool = std::filesystem::canonical(demo.db()).string() + ".uploads";
  const auto held = [&] {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(spool))
      n += e.path().filename().string().rfind("held-", 0) == 0;
    return n;
  };
  const size_t waiting_in_files = held();
  for (auto& r : readers) {
    RawReply whole = ReadReply(r.fd, r.got, std::chrono::seconds(60));
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(whole.body == want) << Difference(whole.body, want);
    close(r.fd);
  }
  const auto files_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (held() > 0 && std::chrono::steady_clock::now() < files_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(held(), 0u) << "a reply's file stayed";
  EXPECT_EQ(server.Stop(), 0);
  std::ostringstream figures;
  figures << "resident MiB before " << (before >> 20) << ", highest " << (highest >> 20) << ", bound +" << (bound >> 20)
          << "; replies waiting in files " << waiting_in_files;
  std::printf("  %s\n", figures.str().c_str());
  if (brenvo::test::kSanitizedBuild) {
    GTEST_SKIP() << "resident memory is not measured under a sanitizer (" << figures.str() << ")";
  }
  EXPECT_GT(waiting_in_files, 0u) << figures.str();
  EXPECT_LE(highest, before + bound) << figures.str();
}

}  // namespace
}  // namespace brenvo::server::testing
