// Uploads and the number imports that read them.
#include <algorithm>
#include <memory>
#include <span>

#include "platform/text/ascii.h"
#include "platform/text/codepage.h"
#include "server/crypto.h"
#include "server/failure.h"
#include "server/service.h"
#include "server/service_common.h"

namespace brenvo::server {
namespace {

constexpr size_t kMaxImportItems = 100000;
constexpr size_t kImportBatch = 5000;
// An import of at most this many items is stored before its start answers.
constexpr size_t kImportWithinStart = 100;
constexpr size_t kMaxUploads = 256;

// Cuts an upload's text into items at "||" and "&", one at a time: its bytes
// (code page 936), never cut inside a two-byte character, or their UTF-8
// decoding, where no byte of a character beyond ASCII is either. Cutting can
// start again where it stopped, and from the start of any item of the text.
class ItemCutter {
 public:
  ItemCutter(std::string_view text, bool gbk, size_t from = 0) : text_(text), gbk_(gbk), i_(from), begin_(from) {}

  // The next item, or nothing at the end.
  std::optional<std::string_view> Next() {
    while (i_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[i_]);
      if (gbk_ && c >= 0x81 && c != 0xFF && i_ + 1 < text_.size()) {
        i_ += 2;
      } else if (c == '&') {
        if (auto item = Cut(1)) return item;
      } else if (c == '|' && i_ + 1 < text_.size() && text_[i_ + 1] == '|') {
        if (auto item = Cut(2)) return item;
      } else {
        ++i_;
      }
    }
    if (begin_ >= text_.size()) return std::nullopt;
    std::string_view item = text_.substr(begin_);
    begin_ = text_.size();
    return item;
  }
  // Where cutting stopped: after the last item and its separator.
  size_t position() const { return begin_; }

 private:
  // Ends the item at i_ and skips the separator; nothing for an empty item.
  std::optional<std::string_view> Cut(size_t separator) {
    std::string_view item = text_.substr(begin_, i_ - begin_);
    i_ += separator;
    begin_ = i_;
    if (item.empty()) return std::nullopt;
    return item;
  }

  std::string_view text_;
  bool gbk_;
  size_t i_, begin_;
};

bool PlausiblePhone(std::string_view phone) {
  if (phone.empty() || phone.size() > 32) return false;
  bool digit = false;
  for (char c : phone) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '+' && c != '-' && c != ' ') {
      return false;
    }
  }
  return digit;
}

constexpr const char* kNotText = "不支持的上传类型";
constexpr const char* kTooMany = "单次最多导入10万个号码";

// Adds an item of decoded upload text to `items`: "name_phone", split at the last
// "_"; false when it does not read as a number. `zeros`: whether the text it
// comes from has zero bytes at all.
bool AddItem(std::vector<ImportItem>& items, std::string_view text, bool zeros) {
  const size_t cut = text.rfind('_');
  const std::string_view name = cut == std::string_view::npos ? std::string_view() : text.substr(0, cut);
  const std::string_view phone = TrimBlanks(cut == std::string_view::npos ? text : text.substr(cut + 1));
  if ((zeros && text.find('\0') != std::string_view::npos) || !PlausiblePhone(phone)) return false;
  items.push_back({name, phone});
  return true;
}

// Reads the next batch of at most `max` items of the upload: those that read as
// numbers go to `items`, as views into `text`, which holds the batch decoded.
// Returns how many items the batch took.
size_t ReadBatch(ImportSource& source, size_t max, std::string& text, std::vector<ImportItem>& items) {
  items.clear();
  ItemCutter cutter(source.bytes, true, source.next);
  size_t count = 0, first = 0, end = 0;
  while (count < max) {
    std::optional<std::string_view> item = cutter.Next();
    if (!item) break;
    end = static_cast<size_t>(item->data() - source.bytes.data()) + item->size();
    if (count++ == 0) first = end - item->size();
  }
  source.next = cutter.position();
  const std::string_view bytes = source.bytes.substr(first, end - first);
  if (std::optional<std::string> whole = plat::text::FromGbk(bytes)) {
    // The common case: the batch decoded in one pass, and cut again.
    text = std::move(*whole);
    const bool zeros = text.find('\0') != std::string::npos;
    ItemCutter decoded(text, false);
    while (std::optional<std::string_view> item = decoded.Next()) AddItem(items, *item, zeros);
    return count;
  }
  // Each item decoded alone: one that does not decode cannot be read.
  text.clear();
  std::vector<std::pair<size_t, size_t>> decoded;  // where each item is in text
  ItemCutter raw(bytes, true);
  while (std::optional<std::string_view> item = raw.Next()) {
    if (std::optional<std::string> t = plat::text::FromGbk(*item)) {
      decoded.emplace_back(text.size(), t->size());
      text += *t;
    }
  }
  for (auto [at, size] : decoded) AddItem(items, std::string_view(text).substr(at, size), true);
  return count;
}

bool TextUpload(std::string_view file_type) {
  std::string_view kind = TrimBlanks(file_type);
  return kind.size() >= 3 && plat::text::SameAsciiName(kind.substr(0, 3), "txt");
}

// Adds the items of an import as free numbers of its category, with new serials.
// Rows go kRowsPerInsert to a statement: run once per row, a statement costs about
// as much again as the row it stores. The statements are prepared once per import
// and are INSERT OR FAIL, for which SQLite keeps no copy of the pages a statement
// changes (to undo that statement alone): a failure rolls back the whole batch.
class NumberStore {
 public:
  NumberStore(Database& db, std::string agentid, std::string tid)
      : db_(db), agentid_(std::move(agentid)), tid_(std::move(tid)) {}

  // The caller holds the database lock inside a transaction.
  void Add(std::span<const ImportItem> batch, const std::string& now) {
    if (batch.empty()) return;
    int64_t serial = ReserveNumberSerials(db_, agentid_, static_cast<int64_t>(batch.size()));
    while (!batch.empty()) {
      const size_t rows = std::min(batch.size(), kRowsPerInsert);
      Statement& s = Insert(rows);
      s.Bind(1, agentid_).Bind(2, tid_).Bind(3, now).Bind(4, serial);
      for (size_t i = 0; i < rows; ++i) {
        const int first = kShared + 1 + static_cast<int>(2 * i);
        s.BindStatic(first, batch[i].phone).BindStatic(first + 1, batch[i].name);
      }
      s.Run();
      s.Reset();
      serial += static_cast<int64_t>(rows);
      batch = batch.subspan(rows);
    }
  }

 private:
  static constexpr size_t kRowsPerInsert = 100;
  static constexpr int kShared = 4;  // agentid, tid, creationtime, first serial

  // The statement for `rows` rows: the full one, or the one for the rest of an
  // import (only its last batch has a part of fewer rows).
  Statement& Insert(size_t rows) {
    if (rows == kRowsPerInsert) {
      if (!full_) full_ = Prepare(rows);
      return *full_;
    }
    if (!rest_ || rest_rows_ != rows) {
      rest_ = Prepare(rows);
      rest_rows_ = rows;
    }
    return *rest_;
  }

  std::unique_ptr<Statement> Prepare(size_t rows) {
    std::string sql =
        "INSERT OR FAIL INTO t_numberlist (agentid, tid, phone, names, status, creationtime, serialnumber) VALUES ";
    for (size_t i = 0; i < rows; ++i) {
      const size_t phone = kShared + 1 + 2 * i;
      sql += (i ? ", (?1, ?2, ?" : "(?1, ?2, ?") + std::to_string(phone) + ", ?" + std::to_string(phone + 1) +
             ", '0', ?3, CAST(?4 + " + std::to_string(i) + " AS TEXT))";
    }
    return std::make_unique<Statement>(db_.handle(), sql);
  }

  Database& db_;
  const std::string agentid_, tid_;
  std::unique_ptr<Statement> full_, rest_;
  size_t rest_rows_ = 0;
};

// An import cut short by a server stop.
std::string InterruptedMsg(int64_t stored) {
  return "服务器停止,导入已中断,已导入" + std::to_string(stored) + "个号码";
}

// An import whose end was never recorded: the server that ran it died, or could
// not write the end (a full disk).
std::string UnfinishedMsg(int64_t stored) { return "导入未完成,已导入" + std::to_string(stored) + "个号码"; }

// An import that failed; `cause` is the server's text (TellFailure).
std::string FailedMsg(int64_t stored, const std::string& cause) {
  return "导入失败,已导入" + std::to_string(stored) + "个号码: " + cause;
}

}  // namespace

std::chrono::steady_clock::time_point Service::DropExpiredLocked() {
  const auto now = std::chrono::steady_clock::now();
  auto next = std::chrono::steady_clock::time_point::max();
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    // An upload goes once expired and not importing (an import's end wakes the timer).
    bool running = false;
    if (it->second->started) {
      std::lock_guard<std::mutex> l(it->second->m);
      running = !it->second->finished;
    }
    const auto expiry = it->second->created + limits_.life;
    if (running) {
      ++it;
    } else if (now > expiry) {
      it = uploads_.erase(it);  // its file goes with it
    } else {
      next = std::min(next, expiry);
      ++it;
    }
  }
  return next;
}

void Service::ExpireUploads() {
  std::unique_lock<std::mutex> lock(upload_mutex_);
  while (!stopping_) {
    const auto next = DropExpiredLocked();
    if (next == std::chrono::steady_clock::time_point::max()) {
      expiry_cv_.wait(lock);
    } else {
      // Just after the expiry, which counts from the moment past it.
      expiry_cv_.wait_until(lock, next + std::chrono::milliseconds(1));
    }
  }
}

std::string Service::UploadRoomLocked(const std::string& session, uint64_t size) {
  DropExpiredLocked();
  // Uploads are held only until an import start takes them.
  uint64_t held = 0;
  size_t of_session = 0;
  for (const auto& [key, other] : uploads_) {
    if (other->started) continue;
    held += other->file.size();  // not started: it holds its file
    of_session += other->session == session;
  }
  if (of_session >= limits_.per_session) return "未导入的上传文件过多,请先导入或稍后再试";
  if (held + size > limits_.total_bytes) return "服务器暂存的上传文件已满,请稍后再试";
  if (uploads_.size() >= kMaxUploads) return "上传过于频繁,请稍后再试";
  return {};
}

std::optional<std::string> Service::CheckUpload(uint64_t size, std::string_view file_type,
                                                std::string_view session_key) {
  try {
    const std::string session(TrimBlanks(session_key));
    if (!SessionOpen(session)) return Refusal("up", kNoSession);
    if (!TextUpload(file_type)) return Refusal("up", kNotText);
    std::lock_guard<std::mutex> lock(upload_mutex_);
    std::string why = UploadRoomLocked(session, size);
    if (!why.empty()) return Refusal("up", why);
  } catch (const std::exception&) {
    // The upload itself then finds out.
  }
  return std::nullopt;
}

std::string Service::HandleUpload(std::string_view body, std::string_view file_type, std::string_view session_key) {
  return KeepUpload(body.size(), file_type, session_key, [&] {
    HeldFile f = HeldFile::Create(upload_folder());
    if (!f.Write(body)) throw FileError("cannot write an upload", f.write_error());
    f.Close();
    return f;  // a file written in part goes when this throws
  });
}

std::string Service::HandleUpload(HeldFile body, std::string_view file_type, std::string_view session_key) {
  const uint64_t size = body.size();
  // A refused body's file goes when this returns.
  return KeepUpload(size, file_type, session_key, [&] { return std::move(body); });
}

std::string Service::KeepUpload(uint64_t size, std::string_view file_type, std::string_view session_key,
                                const std::function<HeldFile()>& file) {
  RequestScope request;
  try {
    Actor a;
    if (!FindSession(std::string(TrimBlanks(session_key)), a)) return Refusal("up", kNoSession);
    if (!TextUpload(file_type)) return Refusal("up", kNotText);
    auto up = std::make_shared<Upload>();
    up->part0 = RandomAlnum(16);
    up->part1 = RandomAlnum(24);
    up->agentid = a.agentid;
    up->session = std::string(TrimBlanks(session_key));
    up->created = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(upload_mutex_);
    std::string why = UploadRoomLocked(up->session, size);
    if (!why.empty()) return Refusal("up", why);
    up->file = file();
    if (!expiry_thread_.joinable()) expiry_thread_ = std::thread(&Service::ExpireUploads, this);
    std::string key = up->part0 + "_" + up->part1;
    uploads_[key] = up;
    expiry_cv_.notify_all();
    return Wrap("up", Body("0", key));
  } catch (const FileError& e) {
    const std::string told = TellFailure("up", e);
    return Refusal("up", NoSpaceLeft(e.error()) ? kUploadNoSpace : told);
  } catch (const std::exception& e) {
    return Refusal("up", TellFailure("up", e));
  }
}

std::string Service::ImportStart(const Form& form) {
  JoinEndedImports();
  std::string part0(TrimBlanks(Need(form, "userkey")));
  std::string part1(TrimBlanks(Need(form, "filekey")));
  const std::string& tid_text = Need(form, "tid");
  std::shared_ptr<Upload> up;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    auto it = uploads_.find(part0 + "_" + part1);
    if (it == uploads_.end()) throw RequestError("上传的文件不存在或已过期");
    if (!it->second->refusal.empty()) throw RequestError(it->second->refusal);
    if (it->second->started) throw RequestError("该文件已经开始导入");
    up = it->second;
  }
  std::string tid;
  {
    // Refused without touching the file: a start with a category may follow.
    DatabaseHold lock(*this);
    auto found = FindOwned(db_, "t_numberType", "tid", up->agentid, tid_text);
    if (!found) throw RequestError("号码分类不存在,请先选择号码分类");
    tid = *found;
  }
  // Claims the file: from here on only this request reads it. It leaves the upload
  // folder once mapped and counted, before anything is written, so that even a
  // full disk cannot keep it (the mapping keeps its bytes for the import); a start
  // refused from here on ends the upload, and a further start answers the same.
  HeldFile file;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    if (!up->refusal.empty()) throw RequestError(up->refusal);
    if (up->started) throw RequestError("该文件已经开始导入");
    up->started = true;
    file = std::move(up->file);
  }
  auto refuse = [&](const std::string& why) {
    file = HeldFile{};
    EndImport(*up, {"failed", why});
    std::lock_guard<std::mutex> lock(upload_mutex_);
    up->refusal = why;
    expiry_cv_.notify_all();  // it may have expired meanwhile
    return RequestError(why);
  };
  std::unique_ptr<ImportSource> source;
  try {
    source = std::make_unique<ImportSource>(file.path());
    ItemCutter cutter(source->bytes, true);
    while (source->total <= static_cast<int64_t>(kMaxImportItems) && cutter.Next()) ++source->total;
    if (source->total > static_cast<int64_t>(kMaxImportItems)) throw RequestError(kTooMany);
  } catch (const RequestError& e) {
    throw refuse(e.what());
  } catch (const std::exception& e) {
    throw refuse(FailedMsg(0, TellFailure("6001", e)));
  }
  file = HeldFile{};
  const int64_t total = source->total;
  const std::string filekey = up->part0 + "_" + up->part1;
  try {
    // The import's state is kept with the data, so that a server stop cannot make
    // it unknown: 6002 then tells how far it came.
    DatabaseHold lock(*this);
    Statement s(db_.handle(),
                "INSERT OR REPLACE INTO brenvo_imports (filekey, agentid, tid, total, done, stored, state, msg, "
                "updated) VALUES (?, ?, ?, ?, 0, 0, 'running', '', ?)");
    s.Bind(1, filekey).Bind(2, up->agentid).Bind(3, tid).Bind(4, total).Bind(5, NowText());
    s.Run();
  } catch (const std::exception& e) {
    throw refuse(FailedMsg(0, TellFailure("6001", e)));
  }
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    up->total = total;
    up->done = 0;
  }
  if (total <= static_cast<int64_t>(kImportWithinStart)) {
    // Small enough to store at once: the reply then tells how it ended.
    ImportEnd end = StoreImport(*up, tid, *source);
    {
      std::lock_guard<std::mutex> lock(upload_mutex_);
      EndImport(*up, end);
      expiry_cv_.notify_all();
    }
    if (end.state != "finished") throw RequestError(end.msg);
    return Ok("6001", end.msg);
  }
  std::function<void()> before_thread;
  {
    std::lock_guard<std::mutex> lock(hook_mutex_);
    before_thread = before_thread_;
  }
  try {
    // Counted only once its thread runs, which cannot end it before this lock goes.
    std::lock_guard<std::mutex> lock(upload_mutex_);
    if (before_thread) before_thread();
    import_threads_.emplace_back(&Service::RunImport, this, up, tid, std::move(source));
    ++running_imports_;
  } catch (const std::exception& e) {
    // No thread to be had (a process or memory limit): the import ends as failed
    // before it stored anything, as the refusals above do, and its state says so.
    source.reset();
    const std::string why = FailedMsg(0, TellFailure("6001", e));
    RecordImportEnd(filekey, {"failed", why});
    throw refuse(why);
  }
  return Ok("6001", "开始导入" + std::to_string(total) + "个号码");
}

void Service::RunImport(std::shared_ptr<Upload> up, std::string tid, std::unique_ptr<ImportSource> source) {
  ImportEnd end = StoreImport(*up, tid, *source);
  source.reset();  // the upload's bytes go before the import reads as ended
  // Once an import reads as finished, its thread is also listed as ended, so the
  // next import start or wait joins it.
  std::lock_guard<std::mutex> lock(upload_mutex_);
  EndImport(*up, end);
  --running_imports_;
  ended_imports_.push_back(std::this_thread::get_id());
  imports_cv_.notify_all();
  expiry_cv_.notify_all();  // the upload may have expired meanwhile
}

Service::ImportEnd Service::StoreImport(Upload& up, const std::string& tid, ImportSource& source) {
  const std::string filekey = up.part0 + "_" + up.part1;
  std::function<void(int64_t)> hook;
  {
    std::lock_guard<std::mutex> lock(hook_mutex_);
    hook = before_batch_;
  }
  int64_t imported = 0, read = 0, unreadable = 0;
  std::string finished_msg;
  bool ended = false;
  std::string error;
  NumberStore store(db_, up.agentid, tid);
  std::string text;  // the batch decoded
  std::vector<ImportItem> items;
  try {
    // The last batch records the end of the import with its numbers: the import
    // reads as finished exactly when all of them are stored. Items that cannot be
    // read count as done with their batch.
    while (!ended && !stopping_) {
      if (hook) hook(imported);
      const int64_t count = static_cast<int64_t>(ReadBatch(source, kImportBatch, text, items));
      const int64_t numbers = static_cast<int64_t>(items.size());
      read += count;
      unreadable += count - numbers;
      const bool last = read >= source.total || count == 0;
      if (last) {
        finished_msg = "导入完成,成功导入" + std::to_string(imported + numbers) + "个号码";
        if (unreadable > 0) finished_msg += ",无法识别" + std::to_string(unreadable) + "个";
      }
      const std::string now = NowText();
      DatabaseHold lock(*this);
      Transaction tx(db_);
      store.Add(items, now);
      Statement state(db_.handle(),
                      "UPDATE brenvo_imports SET done = done + ?, stored = stored + ?, state = ?, msg = ?, "
                      "updated = ? WHERE filekey = ?");
      state.Bind(1, count).Bind(2, numbers).Bind(3, last ? "finished" : "running").Bind(4, finished_msg);
      state.Bind(5, now).Bind(6, filekey);
      state.Run();
      tx.Commit();
      imported += numbers;
      up.done += count;
      ended = last;
    }
  } catch (const std::exception& e) {
    error = TellFailure("6001", e);
  }
  if (ended) return {"finished", finished_msg};
  ImportEnd end = error.empty() ? ImportEnd{"interrupted", InterruptedMsg(imported)}
                                : ImportEnd{"failed", FailedMsg(imported, error)};
  RecordImportEnd(filekey, end);
  return end;
}

void Service::RecordImportEnd(const std::string& filekey, const ImportEnd& end) {
  try {
    DatabaseHold lock(*this);
    Statement s(db_.handle(), "UPDATE brenvo_imports SET state = ?, msg = ?, updated = ? WHERE filekey = ?");
    s.Bind(1, end.state).Bind(2, end.msg).Bind(3, NowText()).Bind(4, filekey);
    s.Run();
  } catch (const std::exception& e) {
    // The state stays "running": 6002 then reads it as unfinished, for no cause it can know.
    TellFailure("6001", e);
  }
}

void Service::EndImport(Upload& up, const ImportEnd& end) {
  std::lock_guard<std::mutex> l(up.m);
  up.finished = true;
  up.failed = end.state != "finished";
  up.msg = end.msg;
}

void Service::JoinEndedImports() {
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    for (std::thread::id id : ended_imports_) {
      auto it = std::find_if(import_threads_.begin(), import_threads_.end(),
                             [id](const std::thread& t) { return t.get_id() == id; });
      if (it == import_threads_.end()) continue;
      ended.push_back(std::move(*it));
      import_threads_.erase(it);
    }
    ended_imports_.clear();
  }
  for (auto& t : ended) t.join();
}

void Service::WaitForImports() {
  {
    std::unique_lock<std::mutex> lock(upload_mutex_);
    imports_cv_.wait(lock, [this] { return running_imports_ == 0; });
  }
  JoinEndedImports();
}

void Service::SetBeforeBatch(std::function<void(int64_t)> hook) {
  std::lock_guard<std::mutex> lock(hook_mutex_);
  before_batch_ = std::move(hook);
}

void Service::SetBeforeImportThread(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(hook_mutex_);
  before_thread_ = std::move(hook);
}

size_t Service::ImportThreads() {
  std::lock_guard<std::mutex> lock(upload_mutex_);
  return import_threads_.size();
}

std::string Service::ImportProgress(const Form& form) {
  Actor a = RequireSession(form);
  const std::string& whole = Need(form, "user_filekey");
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= whole.size()) {
    size_t end = whole.find('_', start);
    if (end == std::string::npos) end = whole.size();
    std::string_view p = TrimBlanks(std::string_view(whole).substr(start, end - start));
    if (!p.empty()) parts.emplace_back(p);
    start = end + 1;
  }
  std::shared_ptr<Upload> up;
  bool started = false;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    if (parts.size() == 2) {
      auto it = uploads_.find(parts[0] + "_" + parts[1]);
      if (it != uploads_.end() && it->second->agentid == a.agentid) {
        up = it->second;
        started = up->started;
      }
    }
  }
  if (!up) return StoredImportProgress(parts.size() == 2 ? parts[0] + "_" + parts[1] : std::string(), a.agentid);
  std::lock_guard<std::mutex> l(up->m);
  if (up->failed) throw RequestError(up->msg);
  Json::Value inner = Body("0", up->finished ? up->msg : (started ? "正在导入" : "导入尚未开始"));
  Json::Value data(Json::objectValue);
  // A client takes an import as done once at most 100 numbers are left: the
  // count comes that close only when every number is stored and the end is
  // recorded, and it then reaches the total, together with the final msg.
  const int64_t total = up->total.load();
  const int64_t done = up->finished ? total : std::min(up->done.load(), total - 101);
  data["data_zjd"] = static_cast<Json::Int64>(total);
  data["data_dqjd"] = static_cast<Json::Int64>(done);
  inner["dataoj"] = data;
  return Wrap("6002", inner);
}

std::string Service::StoredImportProgress(const std::string& filekey, const std::string& agentid) {
  DatabaseHold lock(*this);
  Statement s(db_.handle(),
              "SELECT total, done, stored, state, msg FROM brenvo_imports WHERE filekey = ? AND agentid = ?");
  s.Bind(1, filekey).Bind(2, agentid);
  if (filekey.empty() || !s.Step()) throw RequestError("导入任务不存在");
  // A "running" import is not this server's (whose imports it holds while they
  // run), or one whose end could not be written.
  const std::string state = s.Text(3);
  if (state == "interrupted") throw RequestError(InterruptedMsg(s.Int(2)));
  if (state == "running") throw RequestError(UnfinishedMsg(s.Int(2)));
  if (state != "finished") throw RequestError(s.Text(4));
  Json::Value inner = Body("0", s.Text(4));
  Json::Value data(Json::objectValue);
  data["data_zjd"] = static_cast<Json::Int64>(s.Int(0));
  data["data_dqjd"] = static_cast<Json::Int64>(s.Int(1));
  inner["dataoj"] = data;
  return Wrap("6002", inner);
}

}  // namespace brenvo::server
