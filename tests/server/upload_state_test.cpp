// What the server holds of uploads is bounded, in count, in bytes and in the
// process's memory: uploads wait in private files. An import's state outlives
// a server stop.
#include <sqlite3.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "tests/server/failing_disk.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_fixture.h"
#include "tests/server/told.h"

namespace brenvo::server::testing {
namespace {

class UploadState : public ServerTest {
 protected:
  void SetUp() override {}  // each test starts its own server

  static std::string Sized(size_t bytes) {
    std::string text = Items(static_cast<int>(bytes / 10));
    text.resize(bytes, ' ');
    return text;
  }
  Json::Value Progress(const Session& s, const std::string& key) {
    return Post("type=6002&userkey=" + s.key + "&user_filekey=" + key);
  }
  static unsigned Mode(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
  }
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 10000);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Whether done() holds within the deadline, asked every few milliseconds.
  static bool Eventually(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

// While it lives, the held files of the process (uploads and large bodies) may
// grow by this many bytes in all before a write fails as on a full disk.
class DiskRoom {
 public:
  explicit DiskRoom(int64_t bytes) { HeldFile::LimitSpaceForTests(bytes); }
  ~DiskRoom() { HeldFile::LimitSpaceForTests(-1); }
  DiskRoom(const DiskRoom&) = delete;
  DiskRoom& operator=(const DiskRoom&) = delete;
};

TEST_F(UploadState, HeldUploadsAreBoundedPerSessionAndInAll) {
  Options o;
  o.uploads.total_bytes = 10000;
  o.uploads.per_session = 2;
  StartServer(o);
  Session a = NewMerchant("13800000001");
  Session b = NewMerchant("13800000002");
  std::string tid = AddCategory(a, "分类");

  Json::Value a1 = Upload(Sized(3000), a.key);
  ASSERT_EQ(Code(a1, "up"), "0") << Msg(a1, "up");
  ASSERT_EQ(Code(Upload(Sized(3000), a.key), "up"), "0");
  Json::Value third = Upload(Sized(100), a.key);
  EXPECT_EQ(Code(third, "up"), "1");
  EXPECT_EQ(Msg(third, "up"), "未导入的上传文件过多,请先导入或稍后再试");

  Json::Value over = Upload(Sized(5000), b.key);  // 6000 held already
  EXPECT_EQ(Code(over, "up"), "1");
  EXPECT_EQ(Msg(over, "up"), "服务器暂存的上传文件已满,请稍后再试");
  ASSERT_EQ(Code(Upload(Sized(4000), b.key), "up"), "0");

  // An import start takes its upload's bytes: room for more, in the session and in all.
  ASSERT_EQ(Code(Start(Msg(a1, "up"), tid), "6001"), "0");
  server_.service().WaitForImports();
  EXPECT_EQ(Code(Upload(Sized(3000), a.key), "up"), "0");
  EXPECT_EQ(Code(Upload(Sized(100), a.key), "up"), "1");
}

TEST_F(UploadState, AnUploadRefusedForItsSizeIsAnsweredUnderUp) {
  Options o;
  o.http.max_body = 4096;
  StartServer(o);
  Session s = NewMerchant("13800000001");
  httplib::Headers headers = {{"fy-type", "txt;0.005"}, {"fy_key", s.key}};
  auto res = client_->Post("/", headers, Sized(5000), "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  Json::Value r = ParseJson(res->body);
  EXPECT_EQ(Code(r, "up"), "1");
  EXPECT_EQ(Msg(r, "up"), "上传的文件过大");
  EXPECT_EQ(Code(Upload(Sized(4000), s.key), "up"), "0");
}

TEST_F(UploadState, AfterARestartProgressTellsWhatBecameOfEachImport) {
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  Session other = NewMerchant("13800000002");
  std::string tid = AddCategory(s, "分类");
  std::string done = Msg(Upload(Items(30), s.key), "up");
  ASSERT_EQ(Code(Start(done, tid), "6001"), "0");
  server_.service().WaitForImports();
  server_.Stop();
  // Imports as their state rows read when a server has gone: one it stopped, and
  // one whose end was never written (the server died, or found no room to write it).
  for (const auto& [key, state] : {std::pair{"Aa12_Bb34", "interrupted"}, {"Cc56_Dd78", "running"}}) {
    Exec(std::string(
             "INSERT INTO brenvo_imports (filekey, agentid, tid, total, done, stored, state, updated) VALUES ('") +
         key + "', '" + s.agentid + "', '" + tid + "', 1000, 520, 500, '" + state + "', datetime('now', 'localtime'))");
  }

  RestartServer();
  s = Login("13800000001", "secret123");
  other = Login("13800000002", "secret123");
  const std::pair<const char*, const char*> cases[] = {
      {"Aa12_Bb34", "服务器停止,导入已中断,已导入500个号码"},
      {"Cc56_Dd78", "导入未完成,已导入500个号码"},
  };
  for (const auto& [key, msg] : cases) {
    Json::Value cut = Progress(s, key);
    EXPECT_NE(Code(cut, "6002"), "0") << key;
    EXPECT_EQ(Msg(cut, "6002"), msg) << key;
    EXPECT_EQ(Msg(Progress(other, key), "6002"), "导入任务不存在") << key;
  }
  EXPECT_EQ(Msg(Progress(s, "Ee90_Ff12"), "6002"), "导入任务不存在");

  Json::Value finished = Progress(s, done);
  ASSERT_EQ(Code(finished, "6002"), "0") << Msg(finished, "6002");
  EXPECT_EQ(finished["6002"]["dataoj"]["data_zjd"].asInt(), 30);
  EXPECT_EQ(finished["6002"]["dataoj"]["data_dqjd"].asInt(), 30);
  EXPECT_EQ(Msg(finished, "6002"), "导入完成,成功导入30个号码");
}

TEST_F(UploadState, AnImportCutShortByAStopIsReportedWithTheCountItStored) {
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "分类");
  std::string key = Msg(Upload(Items(100000), s.key), "up");
  ASSERT_EQ(Code(Start(key, tid), "6001"), "0");
  RestartServer();  // at once: the import is most often still running

  s = Login("13800000001", "secret123");
  const int stored = Count(s, "t_numberlist");
  Json::Value p = Progress(s, key);
  if (stored < 100000) {
    EXPECT_NE(Code(p, "6002"), "0");
    EXPECT_EQ(Msg(p, "6002"), "服务器停止,导入已中断,已导入" + std::to_string(stored) + "个号码");
  } else {
    EXPECT_EQ(Code(p, "6002"), "0") << Msg(p, "6002");
    EXPECT_EQ(p["6002"]["dataoj"]["data_dqjd"].asInt(), 100000);
  }
}

TEST_F(UploadState, UploadsWaitInPrivateFilesThatGoWhenImportedRefusedOrExpired) {
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "分类");
  const std::filesystem::path folder = server_.service().upload_folder();
  // Named after the file with symbolic links resolved (the temporary folder may
  // be reached through one).
  EXPECT_EQ(folder, std::filesystem::canonical(dir_) / "server.db.uploads");
  EXPECT_EQ(Mode(folder), 0700u);

  // Small and large (read into a file as it comes) uploads alike.
  const std::string small = Items(20), large = Items(5000);
  ASSERT_GT(large.size(), Options{}.http.memory_body);
  std::string a = Msg(Upload(small, s.key), "up"), b = Msg(Upload(large, s.key), "up");
  auto files = HeldFiles();
  ASSERT_EQ(files.size(), 2u);
  std::set<uintmax_t> sizes;
  for (const auto& f : files) {
    EXPECT_EQ(Mode(f), 0600u) << f;
    sizes.insert(std::filesystem::file_size(f));
  }
  EXPECT_EQ(sizes, (std::set<uintmax_t>{small.size(), large.size()}));

  // Refused ones leave nothing; imported ones go.
  httplib::Headers xls = {{"fy-type", "xls;0.001"}, {"fy_key", s.key}};
  auto refused = client_->Post("/", xls, large, "application/x-www-form-urlencoded");
  ASSERT_TRUE(refused);
  EXPECT_EQ(Msg(ParseJson(refused->body), "up"), "不支持的上传类型");
  ASSERT_EQ(Code(Start(a, tid), "6001"), "0");
  ASSERT_EQ(Code(Start(b, tid), "6001"), "0");
  server_.service().WaitForImports();
  EXPECT_EQ(Count(s, "t_numberlist"), 5020);
  EXPECT_TRUE(HeldFiles().empty());

  // Old ones go when they expire, whether or not any request comes.
  Options o;
  o.uploads.life = std::chrono::milliseconds(200);
  RestartServer(o);
  s = Login("13800000001", "secret123");
  std::string old = Msg(Upload(large, s.key), "up");
  ASSERT_EQ(old.find('_'), 16u) << old;
  EXPECT_TRUE(Eventually([&] { return HeldFiles().empty(); })) << "the expired upload stayed";
  EXPECT_EQ(Msg(Start(old, tid), "6001"), "上传的文件不存在或已过期");

  // What a stopped server held is gone, and so is a file left by one that died.
  server_.Stop();
  EXPECT_FALSE(std::filesystem::exists(folder));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "held-AbCdEf") << "left behind";
  RestartServer();
  EXPECT_TRUE(HeldFiles().empty());
}

TEST_F(UploadState, AServerWithoutADatabaseFileKeepsUploadsInAPrivateFolderOfItsOwn) {
  std::filesystem::path folder;
  {
    Service service(":memory:");
    Json::Value signup = ParseJson(service.HandleForm(plat::text::ToGbk(
        " type=1001&phone=13800000001&password=secret123&names=测试商户&address=测试地址&tel=13911112222"
        "&creditnumber=110101199001011234")));
    ASSERT_EQ(Code(signup, "1001"), "0") << Msg(signup, "1001");
    Json::Value login = ParseJson(service.HandleForm("type=1002&phone=13800000001&password=secret123"));
    const std::string key = login["1002"]["tempkey"].asString();
    folder = service.upload_folder();
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Code(ParseJson(service.HandleUpload(Items(10), "txt;0.001", key)), "up"), "0");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(UploadState, HeldAndRefusedLargeUploadsStayOutOfMemory) {
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  // Each upload is sent from a buffer of 1 MiB, so that only the server's
  // memory could grow.
  constexpr size_t kSize = 60000000;
  auto upload = [&] { return ParseJson(UploadFromSmallBuffer(port_, s.key, kSize).body); };
  const size_t before = ResidentBytes();
  for (int i = 0; i < 4; ++i) {
    Json::Value r = upload();
    ASSERT_EQ(Code(r, "up"), "0") << Msg(r, "up");
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Msg(upload(), "up"), "未导入的上传文件过多,请先导入或稍后再试");
  // 1.44 GB went by; the process holds none of it. The margin covers the
  // buffers of a few requests and what a sanitizer's allocator keeps.
  const size_t after = ResidentBytes();
  EXPECT_LT(after, before + (size_t{64} << 20))
      << "resident " << (before >> 20) << " MiB before, " << (after >> 20) << " MiB after";
  auto files = HeldFiles();
  ASSERT_EQ(files.size(), 4u);
  for (const auto& f : files) EXPECT_EQ(std::filesystem::file_size(f), kSize);
}

// An upload the disk has no room for is refused under "up" with a msg that says
// so, whether its body went to a file as it came or the service wrote it, and
// leaves no file; a large form is told the same under "0". Each leaves one line
// on standard error, naming the service's "up" or the HTTP front that wrote the
// file.
TEST_F(UploadState, AnUploadTheDiskHasNoRoomForIsRefusedSayingSo) {
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  const std::string small = Items(20), large = Items(5000);
  ASSERT_LT(small.size(), Options{}.http.memory_body);
  ASSERT_GT(large.size(), Options{}.http.memory_body);
  const std::string by_service = "brenvo-server: up: cannot write an upload (No space left on device)\n";
  const std::string by_front = "brenvo-server: http: cannot write a request body to a file in " +
                               server_.service().upload_folder() + " (No space left on device)\n";
  struct Case {
    const char* what;
    std::string body;
    bool upload;
    int64_t room;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"small upload, no room", small, true, 0, 200, by_service},
      {"small upload, room for a part", small, true, 100, 200, by_service},
      {"large upload, no room", large, true, 0, 507, by_front},
      {"large upload, room for a part", large, true, 40000, 507, by_front},
      {"large form, no room", "type=9999&pad=" + std::string(20000, 'a'), false, 0, 507, by_front},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Headers headers;
    if (c.upload) headers = {{"fy-type", "txt;0.1"}, {"fy_key", s.key}};
    CaptureTold();
    auto res = [&] {
      DiskRoom room(c.room);
      return client_->Post("/", headers, c.body, "application/x-www-form-urlencoded");
    }();
    EXPECT_EQ(CapturedTold(), c.err);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    Json::Value r = ParseJson(res->body);
    const char* member = c.upload ? "up" : "0";
    EXPECT_EQ(Code(r, member), "1");
    EXPECT_EQ(Msg(r, member), c.upload ? "服务器磁盘空间不足,无法保存上传的文件" : "服务器磁盘空间不足,无法处理请求");
    EXPECT_TRUE(HeldFiles().empty());
  }
  // With room again, uploads are kept.
  Json::Value kept = Upload(large, s.key);
  EXPECT_EQ(Code(kept, "up"), "0") << Msg(kept, "up");
}

// A start that cannot go on once its file is read ends the upload: the file goes
// before anything is written (on a full disk nothing could be), and the start,
// any further start and the progress all tell why.
TEST_F(UploadState, AStartThatCannotGoOnFreesItsFileFirst) {
  FailingDisk disk;
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "分类");
  struct Case {
    const char* what;
    std::string upload;
    bool full_disk;  // while the start writes
    bool file_gone;  // removed from the upload folder before the start
    std::string msg;
  };
  const Case cases[] = {
      {"too many items", Items(100001), false, false, "单次最多导入10万个号码"},
      {"no room to write its state", Items(500), true, false, "导入失败,已导入0个号码: 服务器磁盘空间不足"},
      {"its file gone before it is counted", Items(500), false, true, "导入失败,已导入0个号码: 服务器内部错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string key = Msg(Upload(c.upload, s.key), "up");
    ASSERT_EQ(HeldFiles().size(), 1u);
    // A start without a category leaves the file for one with it.
    EXPECT_EQ(Msg(Start(key, "0"), "6001"), "号码分类不存在,请先选择号码分类");
    ASSERT_EQ(HeldFiles().size(), 1u);
    const std::string file = HeldFiles()[0].string();
    if (c.file_gone) std::filesystem::remove(file);
    if (c.full_disk) FailingDisk::Fail(FailingDisk::Fault::kFull);
    CaptureTold();
    Json::Value r = Start(key, tid);
    const std::string err = CapturedTold();
    FailingDisk::Fail(FailingDisk::Fault::kNone);
    EXPECT_EQ(Code(r, "6001"), "1");
    EXPECT_EQ(Msg(r, "6001"), c.msg);
    const std::string gone = "cannot open " + file + ": No such file or directory";
    EXPECT_EQ(err, c.full_disk   ? "brenvo-server: 6001: database or disk is full\n"
                   : c.file_gone ? "brenvo-server: 6001: " + gone + "\n"
                                 : "");
    EXPECT_TRUE(HeldFiles().empty());
    EXPECT_EQ(Msg(Start(key, tid), "6001"), c.msg);
    Json::Value p = Progress(s, key);
    EXPECT_EQ(Code(p, "6002"), "1");
    EXPECT_EQ(Msg(p, "6002"), c.msg);
  }
  server_.service().WaitForImports();
  EXPECT_EQ(Count(s, "t_numberlist"), 0);
}

// An import whose thread cannot be made (a process or memory limit) ends as a
// failed import that stored nothing: the start, a further start and the
// progress tell it, its state says so after a restart, and nothing is left
// waiting for a thread that never ran.
TEST_F(UploadState, AnImportWhoseThreadCannotStartEndsAsFailed) {
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  const std::string tid = AddCategory(s, "分类");
  Service& service = server_.service();
  service.SetBeforeImportThread(
      [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); });
  const std::string key = Msg(Upload(Items(500), s.key), "up");
  const std::string failed = "导入失败,已导入0个号码: 服务器内部错误";
  CaptureTold();
  Json::Value r = Start(key, tid);
  EXPECT_EQ(CapturedTold(), "brenvo-server: 6001: Resource temporarily unavailable\n");
  EXPECT_EQ(Code(r, "6001"), "1");
  EXPECT_EQ(Msg(r, "6001"), failed);
  EXPECT_TRUE(HeldFiles().empty());
  EXPECT_EQ(Msg(Start(key, tid), "6001"), failed);
  Json::Value p = Progress(s, key);
  EXPECT_EQ(Code(p, "6002"), "1");
  EXPECT_EQ(Msg(p, "6002"), failed);
  EXPECT_EQ(service.ImportThreads(), 0u);
  EXPECT_EQ(Sql("SELECT state, msg FROM brenvo_imports"), std::vector<std::string>{"failed|" + failed});

  // Nothing runs: a wait for the imports ends (on a thread of its own, so that
  // a wait that never ends fails the test instead of holding it).
  std::mutex m;
  std::condition_variable cv;
  bool waited = false;
  std::thread waiter([&] {
    service.WaitForImports();
    std::lock_guard<std::mutex> lock(m);
    waited = true;
    cv.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return waited; });
  }
  if (!waited) {
    ADD_FAILURE() << "WaitForImports waits for an import whose thread never ran";
    // Nothing can end that wait, nor then the service's clean-up.
    std::fflush(nullptr);
    std::_Exit(1);
  }
  waiter.join();

  // The upload has ended: uploading the file again imports it once threads come.
  service.SetBeforeImportThread(nullptr);
  const std::string again = Msg(Upload(Items(500), s.key), "up");
  EXPECT_EQ(Msg(Start(again, tid), "6001"), "开始导入500个号码");
  service.WaitForImports();
  EXPECT_EQ(Count(s, "t_numberlist"), 500);
  RestartServer();
  Session after = Login("13800000001", "secret123");
  p = Progress(after, key);
  EXPECT_EQ(Code(p, "6002"), "1");
  EXPECT_EQ(Msg(p, "6002"), failed);
}

// An import that fails is told as failed with the numbers it stored and its
// cause in the server's words; the cause's own text goes to standard error. One
// that fails on a disk that fails its writes or a busy database cannot write its
// failure either: after a restart it is told as unfinished, with no cause the
// new server cannot know. One whose failure was written is told the same after a
// restart.
TEST_F(UploadState, AFailedImportIsToldByItsCauseAndAfterARestartAsFarAsWasWritten) {
  FailingDisk disk;
  StartServer(Options{});
  Session s = NewMerchant("13800000001");
  Service& service = server_.service();
  service.UseConnectionForTests([](sqlite3* db) { sqlite3_busy_timeout(db, 50); });
  std::optional<WriteLockHolder> lock;
  struct Case {
    const char* what;
    std::function<void()> fail;  // after the first batch of 5000
    const char* cause;           // on standard error
    const char* msg;
    const char* after_restart;
  };
  const Case cases[] = {
      {"the database's page limit",
       [&] {
         service.UseConnectionForTests(
             [](sqlite3* db) { sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr); });
       },
       "database or disk is full", "导入失败,已导入5000个号码: 服务器磁盘空间不足",
       "导入失败,已导入5000个号码: 服务器磁盘空间不足"},
      {"a full disk", [] { FailingDisk::Fail(FailingDisk::Fault::kFull); }, "database or disk is full",
       "导入失败,已导入5000个号码: 服务器磁盘空间不足", "导入未完成,已导入5000个号码"},
      {"a full quota", [] { FailingDisk::Fail(FailingDisk::Fault::kQuota); }, "disk I/O error (Disk quota exceeded)",
       "导入失败,已导入5000个号码: 服务器磁盘空间不足", "导入未完成,已导入5000个号码"},
      {"a failing device", [] { FailingDisk::Fail(FailingDisk::Fault::kDevice); },
       "disk I/O error (Input/output error)", "导入失败,已导入5000个号码: 服务器内部错误",
       "导入未完成,已导入5000个号码"},
      {"a busy database", [&] { lock.emplace(DatabaseFile()); }, "database is locked",
       "导入失败,已导入5000个号码: 服务器繁忙,请稍后再试", "导入未完成,已导入5000个号码"},
      {"memory", [] { throw std::bad_alloc(); }, "std::bad_alloc", "导入失败,已导入5000个号码: 服务器内部错误",
       "导入失败,已导入5000个号码: 服务器内部错误"},
  };
  std::vector<std::string> uploads;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tid = AddCategory(s, c.what);
    const std::string key = Msg(Upload(Items(12000), s.key), "up");
    uploads.push_back(key);
    service.SetBeforeBatch([&c](int64_t stored) {
      if (stored == 5000) c.fail();
    });
    CaptureTold();
    EXPECT_EQ(Msg(Start(key, tid), "6001"), "开始导入12000个号码");
    service.WaitForImports();
    const std::string err = CapturedTold();
    Json::Value failed = Progress(s, key);
    FailingDisk::Fail(FailingDisk::Fault::kNone);
    lock.reset();
    service.UseConnectionForTests(
        [](sqlite3* db) { sqlite3_exec(db, "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr); });
    EXPECT_EQ(Code(failed, "6002"), "1");
    EXPECT_EQ(Msg(failed, "6002"), c.msg);
    // Once for the batch, and once more when the failure could not be written.
    const std::string line = std::string("brenvo-server: 6001: ") + c.cause + "\n";
    const bool unwritten = std::string_view(c.after_restart).starts_with("导入未完成");
    EXPECT_EQ(err, unwritten ? line + line : line);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM t_numberlist WHERE tid = '" + tid + "'"), std::vector<std::string>{"5000"});
  }
  service.SetBeforeBatch(nullptr);

  RestartServer();
  s = Login("13800000001", "secret123");
  for (size_t i = 0; i < uploads.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    Json::Value after = Progress(s, uploads[i]);
    EXPECT_EQ(Code(after, "6002"), "1");
    EXPECT_EQ(Msg(after, "6002"), cases[i].after_restart);
  }
}

}  // namespace
}  // namespace brenvo::server::testing
