#pragma once
// The request handling of the stand-in API server, apart from HTTP: a decoded
// request goes in, the JSON reply text comes out.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/db.h"
#include "server/form.h"
#include "server/held_file.h"

namespace brenvo::server {

struct Actor;
struct ImportSource;
struct Upload;

// What the server holds of uploads not yet taken by an import start.
struct UploadLimits {
  size_t total_bytes = size_t{512} << 20;  // over all sessions
  size_t per_session = 4;                  // uploads of one session
  // An upload no import start has taken goes after this long.
  std::chrono::milliseconds life = std::chrono::hours(2);
};

// Thrown out of HandleForm and HandleUpload for a request that would first take
// the database after the stop began (Service::BeginStop): it was not handled,
// and gets no reply. Not a std::exception, so that nothing that handles
// failures takes it for one.
struct StopBegun {};

class Service {
 public:
  // Opens or creates the database and its schema. ":memory:" keeps nothing.
  // Throws std::runtime_error for a file of another program ("the database
  // DB_PATH belongs to another program (...); give the server a file of its
  // own") or one with a journal to roll back (Database), leaving it as it
  // was. A failure to bring the tables up to date throws DbError "cannot bring
  // the database DB_PATH up to date: ..." and leaves the tables as they were,
  // the file in WAL mode and its owner's only.
  // The upload folder is named after ResolvedDatabasePath(db_path) (db.h).
  explicit Service(const std::string& db_path, UploadLimits limits = {});
  // The same with that name resolved already: a server names the database's
  // lock file and its upload folder after one resolution, so that a symbolic
  // link changed meanwhile cannot give them different files.
  Service(const std::string& db_path, const std::string& resolved_path, UploadLimits limits);
  ~Service();  // StopImports()
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // A form body ("type=...&..."), as the client posts it.
  std::string HandleForm(std::string_view body);
  // An upload: its body and the "fy-type" and "fy_key" header values. A kept
  // upload waits in a file of upload_folder() until an import start reads it.
  std::string HandleUpload(std::string_view body, std::string_view file_type, std::string_view session_key);
  // The same with the body already in a file of upload_folder(), which the
  // service keeps or removes.
  std::string HandleUpload(HeldFile body, std::string_view file_type, std::string_view session_key);
  // The refusal HandleUpload would give an upload of `size` bytes for what is
  // known before its body comes (session, type, room), or nothing. Waits for no
  // database work.
  std::optional<std::string> CheckUpload(uint64_t size, std::string_view file_type, std::string_view session_key);
  // Whether the key names a session in use, without looking at the database.
  bool SessionOpen(const std::string& key);
  // Where uploads and large request bodies are kept: private to this user.
  const std::string& upload_folder() const { return upload_folder_.path(); }
  // The refusal for a body the HTTP layer could not take (too large, wrong method).
  static std::string Refusal(const std::string& code, const std::string& msg);
  // The msg of an upload refused because the disk is full.
  static constexpr const char* kUploadNoSpace = "服务器磁盘空间不足,无法保存上传的文件";

  // Adds, when the phone is not yet an operator, a merchant with data for every window.
  // Returns false when the phone already existed.
  bool AddDemoData(const std::string& phone, const std::string& password);

  // From now on each write asks `why` before it is stored: a text (not "")
  // refuses it, and the request fails as on an internal failure, with that text
  // as its line on standard error. `why` must not use the service but to ask
  // DatabaseMoved().
  void RefuseWritesWhen(std::function<std::string()> why);
  // Whether the database file was moved, renamed or removed since the service
  // opened it (Database::Moved); takes no lock of the service.
  bool DatabaseMoved();
  // Moves every commit of the log into the database file and empties the log
  // (Database::Checkpoint): for the stop, once no request is handled and no
  // import runs. Throws DbError.
  void CheckpointDatabase();
  // Ends the imports in progress, each after its batch (recorded as
  // interrupted), and the expiry of uploads, and waits for them: for the stop,
  // once no request is handled. Safe to repeat.
  void StopImports();

  // The stop has begun: from now on a request that first takes the database is
  // not handled (StopBegun, nothing of it stored), so that a stop waits only
  // for the requests in progress. One that has taken it runs to its end, and
  // one that needs no database is answered.
  void BeginStop();

  // Waits until no import runs (for tests and shutdown).
  void WaitForImports();
  // Import threads not joined yet: running ones, and ones that ended since the
  // last import start or wait.
  size_t ImportThreads();
  // For tests: imports started after this call run `hook` before each batch of
  // numbers they store, with the count stored so far, holding no lock of the service.
  void SetBeforeBatch(std::function<void(int64_t stored)> hook);
  // For tests: import starts after this call run `hook` where they make the
  // import's thread; what it throws stands for a thread that cannot be made (a
  // process or memory limit).
  void SetBeforeImportThread(std::function<void()> hook);
  // For tests: runs `use` with the service's database connection, under its
  // database lock (to shorten its busy timeout, or limit its pages).
  void UseConnectionForTests(const std::function<void(sqlite3*)>& use);
  // For tests: how many threads wait for the database lock.
  int DatabaseWaitersForTests() const { return database_waiters_.load(); }

 private:
  std::string Dispatch(const std::string& type, const Form& form);
  std::string SignUp(const Form& form);
  std::string Login(const Form& form);
  std::string Query(const Form& form);
  std::string Update(const Form& form);
  std::string Delete(const Form& form);
  std::string Insert(const Form& form);
  std::string ImportStart(const Form& form);
  std::string ImportProgress(const Form& form);
  std::string DispatchNumbers(const Form& form);

  Actor RequireSession(const Form& form, const char* key = "userkey");
  // The operator (lid) of the session the key names while it is in use; an
  // idle one ends here. With `use`, this counts as a use of it.
  std::optional<int64_t> LiveSession(const std::string& key, bool use);
  bool FindSession(const std::string& key, Actor& actor);
  std::string KeepUpload(uint64_t size, std::string_view file_type, std::string_view session_key,
                         const std::function<HeldFile()>& file);
  // Tells why one more upload of `size` bytes from the session finds no room (""
  // when it does). The caller holds upload_mutex_.
  std::string UploadRoomLocked(const std::string& session, uint64_t size);
  // Removes the uploads that have expired, with their files, and returns when the
  // next one expires (max() for none, or only ones still importing). The caller
  // holds upload_mutex_.
  std::chrono::steady_clock::time_point DropExpiredLocked();
  // Removes each upload when it expires, until the service stops: runs on
  // expiry_thread_ once an upload has been kept.
  void ExpireUploads();
  // How an import ended: its state ("finished", "failed" or "interrupted") and msg.
  struct ImportEnd {
    std::string state, msg;
  };
  void RunImport(std::shared_ptr<Upload> upload, std::string tid, std::unique_ptr<ImportSource> source);
  // Reads and stores the items in batches and records the end in brenvo_imports,
  // with the last batch (or after a failure or a stop). The caller then calls EndImport.
  ImportEnd StoreImport(Upload& upload, const std::string& tid, ImportSource& source);
  // Marks the upload's import ended, for 6002.
  static void EndImport(Upload& upload, const ImportEnd& end);
  // Stores how the import of `filekey` ended in brenvo_imports; when that fails,
  // tells why and leaves its state "running".
  void RecordImportEnd(const std::string& filekey, const ImportEnd& end);
  // The answer to 6002 for an import the server no longer holds, from its stored state.
  std::string StoredImportProgress(const std::string& filekey, const std::string& agentid);
  void JoinEndedImports();
  std::string CreateMerchant(const std::string& phone, const std::string& password_hash, const std::string& names,
                             const std::string& address, const std::string& tel, const std::string& credit);

  // db_mutex_, held for a request's (or an import's) work with the database.
  // Once the stop has begun, a request that takes it for the first time lets
  // it go at once and throws StopBegun.
  class DatabaseHold {
   public:
    explicit DatabaseHold(Service& service);

   private:
    std::unique_lock<std::mutex> lock_;
  };
  // Marks the request the thread handles while it lives, for DatabaseHold.
  class RequestScope {
   public:
    RequestScope();
    ~RequestScope();
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

   private:
    bool outer_;
  };

  std::mutex db_mutex_;
  Database db_;
  std::atomic<bool> stop_begun_{false};
  std::atomic<int> database_waiters_{0};

  struct Session {
    int64_t lid;
    std::chrono::steady_clock::time_point last_use;
  };
  std::mutex session_mutex_;
  std::map<std::string, Session> sessions_;

  const UploadLimits limits_;
  UploadFolder upload_folder_;  // before uploads_, whose files it holds
  std::mutex upload_mutex_;
  std::map<std::string, std::shared_ptr<Upload>> uploads_;  // by "part0_part1"
  std::vector<std::thread> import_threads_;
  std::vector<std::thread::id> ended_imports_;  // of import_threads_, to be joined
  std::condition_variable imports_cv_;
  int running_imports_ = 0;
  std::thread expiry_thread_;
  std::condition_variable expiry_cv_;  // with upload_mutex_: an upload was kept, an import ended, or a stop
  std::atomic<bool> stopping_{false};
  std::mutex hook_mutex_;
  std::function<void(int64_t)> before_batch_;  // guarded by hook_mutex_
  std::function<void()> before_thread_;        // guarded by hook_mutex_
};

}  // namespace brenvo::server
