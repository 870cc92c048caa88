#pragma once
// An in-process brenvo-server on a free port with a database in a fresh folder,
// and a client that posts bodies the way the desktop client does (GBK bytes).

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "server/server.h"
#include "server/service.h"

namespace brenvo::server::testing {

inline Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  bool ok = false;
  try {
    ok = r->parse(text.data(), text.data() + text.size(), &v, &errs);
  } catch (const Json::Exception& e) {
    errs = e.what();  // nested past the reader's limit
  }
  if (!ok) ADD_FAILURE() << "not JSON (" << errs << "): " << text.substr(0, 200);
  return ok ? v : Json::Value();
}

struct Session {
  std::string key, agentid;
};

// The permission bits of the file at path.
inline unsigned Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// The whole of the file at path, or "" when there is none.
inline std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { StartServer(Options{}); }
  void TearDown() override {
    client_.reset();
    server_.Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void StartServer(Options options) {
    std::random_device rd;
    dir_ =
        std::filesystem::temp_directory_path() / ("brenvo-server-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    StartOnDatabase(options);
  }
  // Stops the server and starts it again on the same database file.
  void RestartServer(Options options = {}) {
    client_.reset();
    server_.Stop();
    StartOnDatabase(options);
  }
  std::string DatabaseFile() const { return (dir_ / "server.db").string(); }

  // The files the server holds in its upload folder.
  std::vector<std::filesystem::path> HeldFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(server_.service().upload_folder())) {
      files.push_back(e.path());
    }
    return files;
  }

  // Rows of a statement run on the database file past the server, each row's
  // columns joined by "|".
  std::vector<std::string> Sql(const std::string& sql) { return SqlOn(DatabaseFile(), sql); }
  // The same on the database file at path.
  static std::vector<std::string> SqlOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        row += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }

  // The database file at path as a server of this process leaves it after a
  // clean start and stop.
  static void ServeAndStop(const std::string& path) {
    Server server;
    Options o;
    o.port = 0;
    o.db_path = path;
    server.Start(o);
    server.Stop();
  }

  void StartOnDatabase(Options options) {
    options.host = "127.0.0.1";
    options.port = 0;
    options.db_path = (dir_ / "server.db").string();
    port_ = server_.Start(options);
    Use(port_);
  }

  // Points the client at a server on `port`.
  void Use(int port) {
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    client_->set_read_timeout(30, 0);
  }
  // The port of the executable's "listening on http://127.0.0.1:PORT" line.
  static int PortOf(const std::string& line) {
    const std::string prefix = "listening on http://127.0.0.1:";
    EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
    return line.size() > prefix.size() ? std::atoi(line.c_str() + prefix.size()) : 0;
  }

  // Posts raw bytes as the client's form body.
  std::string PostBytes(const std::string& bytes) {
    auto res = client_->Post("/", bytes, "application/x-www-form-urlencoded");
    if (!res) {
      ADD_FAILURE() << "no reply";
      return {};
    }
    EXPECT_EQ(res->status, 200);
    return res->body;
  }
  // Posts a UTF-8 body converted to GBK and returns the parsed reply.
  Json::Value Post(const std::string& utf8) { return ParseJson(PostBytes(plat::text::ToGbk(utf8))); }

  Json::Value Upload(const std::string& bytes, const std::string& key) {
    httplib::Headers headers = {{"fy-type", "txt;0.001"}, {"fy_key", key}};
    auto res = client_->Post("/", headers, bytes, "application/x-www-form-urlencoded");
    if (!res) {
      ADD_FAILURE() << "no reply";
      return {};
    }
    return ParseJson(res->body);
  }

  // Upload text (GBK) of `count` readable items "客户N_137...", N from `first`,
  // about 22 bytes each.
  static std::string Items(int count, int first = 0) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i) text += "&";
      text += "客户" + std::to_string(first + i) + "_137" + std::to_string(10000000 + first + i);
    }
    return plat::text::ToGbk(text);
  }
  // The import start (6001) of the upload with key "part0_part1".
  Json::Value Start(const std::string& key, const std::string& tid) {
    size_t cut = key.find('_');
    return Post("type=6001&userkey=" + key.substr(0, cut) + "&filekey=" + key.substr(cut + 1) + "&tid=" + tid);
  }

  static std::string Code(const Json::Value& reply, const std::string& type) { return reply[type]["code"].asString(); }
  static std::string Msg(const Json::Value& reply, const std::string& type) { return reply[type]["msg"].asString(); }

  // Signs up a merchant whose login phone is `phone` and logs in with it.
  Session NewMerchant(const std::string& phone, const std::string& password = "secret123") {
    Json::Value r = Post(" type=1001&phone=" + phone + "&password=" + password +
                         "&names=测试商户&address=测试地址&tel=13911112222&creditnumber=110101199001011234");
    EXPECT_EQ(Code(r, "1001"), "0") << Msg(r, "1001");
    return Login(phone, password);
  }

  Session Login(const std::string& phone, const std::string& password) {
    Json::Value r = Post("type=1002&phone=" + phone + "&password=" + password);
    EXPECT_EQ(Code(r, "1002"), "0") << Msg(r, "1002");
    return {r["1002"]["tempkey"].asString(), r["1002"]["agentid"].asString()};
  }

  Json::Value Query(const Session& s, const std::string& table, const std::string& field, const std::string& condition,
                    const std::string& sort = "", int page = -1, int num = 0) {
    return Post("type=5001&userkey=" + s.key + "&table=" + table + "&field=" + field + "&condition=" + condition +
                "&sort=" + sort + "&page=" + std::to_string(page) + "&num=" + std::to_string(num));
  }
  Json::Value Insert(const Session& s, const std::string& table, const std::string& field, const std::string& value) {
    return Post("type=5004&userkey=" + s.key + "&table=" + table + "&field=" + field + "&value=" + value);
  }
  Json::Value Update(const Session& s, const std::string& table, const std::string& value, const std::string& cond) {
    return Post("type=5002&userkey=" + s.key + "&table=" + table + "&value=" + value + "&condition=" + cond);
  }
  Json::Value Delete(const Session& s, const std::string& table, const std::string& cond) {
    return Post("type=5003&userkey=" + s.key + "&table=" + table + "&condition=" + cond);
  }

  // The rows of a query of every row of the merchant.
  Json::Value Rows(const Session& s, const std::string& table, const std::string& extra = "") {
    Json::Value r = Query(s, table, "*", "agentid=\"" + s.agentid + "\"" + extra);
    EXPECT_EQ(Code(r, "5001"), "0") << Msg(r, "5001");
    return r["5001"]["dataoA"];
  }
  int Count(const Session& s, const std::string& table, const std::string& extra = "") {
    Json::Value r = Query(s, table, "COUNT(*)", "agentid=\"" + s.agentid + "\"" + extra);
    EXPECT_EQ(Code(r, "5001"), "0") << Msg(r, "5001");
    return std::stoi(r["5001"]["dataoA"][0]["COUNT(*)"].asString());
  }

  // Ids of new rows: the id column of the newest row.
  std::string LastId(const Session& s, const std::string& table, const std::string& id) {
    Json::Value rows = Rows(s, table);
    EXPECT_GT(rows.size(), 0u);
    return rows.empty() ? std::string() : rows[rows.size() - 1][id].asString();
  }

  // A serial the merchant does not have yet, as the dialogs draw one for each new row.
  std::string NextSerial() { return std::to_string(1700000000000 + ++serials_); }

  std::string AddGroup(const Session& s, const std::string& name) {
    EXPECT_EQ(Code(Insert(s, "t_agent_userlist_type", "serialnumber,agentid,names",
                          "\"" + NextSerial() + "\",\"" + s.agentid + "\",\"" + name + "\""),
                   "5004"),
              "0");
    return LastId(s, "t_agent_userlist_type", "hid");
  }
  std::string AddStaff(const Session& s, const std::string& hid, const std::string& phone) {
    Json::Value r = Insert(s, "t_agent_userlist", "agentid,rtypeid,phone,password,sex,idcard,names,uskey",
                           "\"" + s.agentid + "\",\"" + hid + "\",\"" + phone +
                               "\",\"pw123456\",\"0\",\"110101199001011234\",\"员工\",\"ABC\"");
    EXPECT_EQ(Code(r, "5004"), "0") << Msg(r, "5004");
    return LastId(s, "t_agent_userlist", "uid");
  }
  std::string AddCategory(const Session& s, const std::string& name) {
    EXPECT_EQ(Code(Insert(s, "t_numberType", "serialnumber,agentid,names",
                          "\"" + NextSerial() + "\",\"" + s.agentid + "\",\"" + name + "\""),
                   "5004"),
              "0");
    return LastId(s, "t_numberType", "tid");
  }
  std::string AddPlan(const Session& s, const std::string& name) {
    EXPECT_EQ(Code(Insert(s, "t_callplan", "callserialnumber,agentid,names,ts,sxtime",
                          "\"" + NextSerial() + "\",\"" + s.agentid + "\",\"" + name + "\",\"提示\",\"2026-01-05 \""),
                   "5004"),
              "0");
    return LastId(s, "t_callplan", "kid");
  }
  void Link(const Session& s, const std::string& kid, const std::string& hid) {
    Json::Value r =
        Insert(s, "t_callplan_userlist", "agentid,kid,hid", "\"" + s.agentid + "\",\"" + kid + "\",\"" + hid + "\"");
    EXPECT_EQ(Code(r, "5004"), "0") << Msg(r, "5004");
  }
  // Imports `count` numbers into a category through upload, 6001 and the background import.
  void ImportNumbers(const Session& s, const std::string& tid, int count, int first = 0) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i) text += "&";
      text += "客户" + std::to_string(first + i) + "_1370000" + std::to_string(1000 + first + i);
    }
    Json::Value up = Upload(plat::text::ToGbk(text) + std::string(1, '\0'), s.key);
    ASSERT_EQ(Code(up, "up"), "0") << Msg(up, "up");
    std::string key = Msg(up, "up");
    size_t cut = key.find('_');
    Json::Value start =
        Post("type=6001&userkey=" + key.substr(0, cut) + "&filekey=" + key.substr(cut + 1) + "&tid=" + tid);
    ASSERT_EQ(Code(start, "6001"), "0") << Msg(start, "6001");
    server_.service().WaitForImports();
  }

  std::filesystem::path dir_;
  Server server_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
  int64_t serials_ = 0;
};

}  // namespace brenvo::server::testing
