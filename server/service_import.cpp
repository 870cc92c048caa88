// Uploads and the number imports that read them.
#include <algorithm>
#include <span>

#include "platform/text/ascii.h"
#include "platform/text/codepage.h"
#include "server/crypto.h"
#include "server/service.h"
#include "server/service_common.h"

namespace brenvo::server {
namespace {

constexpr size_t kMaxImportItems = 100000;
constexpr size_t kImportBatch = 500;
// An import of at most this many items is stored before its start answers.
constexpr size_t kImportWithinStart = 100;
constexpr size_t kMaxUploads = 256;

// Splits upload bytes (code page 936) at "||" and "&", never inside a two-byte character.
// Stops after max_items + 1 items: enough to tell that a file holds too many.
std::vector<std::string_view> SplitItems(std::string_view bytes, size_t max_items) {
  std::vector<std::string_view> items;
  size_t begin = 0, i = 0;
  auto cut = [&](size_t end, size_t skip) {
    if (end > begin) items.push_back(bytes.substr(begin, end - begin));
    i = end + skip;
    begin = i;
  };
  while (i < bytes.size() && items.size() <= max_items) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x81 && c != 0xFF && i + 1 < bytes.size()) {
      i += 2;
    } else if (c == '&') {
      cut(i, 1);
    } else if (c == '|' && i + 1 < bytes.size() && bytes[i + 1] == '|') {
      cut(i, 2);
    } else {
      ++i;
    }
  }
  if (bytes.size() > begin && items.size() <= max_items) items.push_back(bytes.substr(begin));
  return items;
}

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

bool TextUpload(std::string_view file_type) {
  std::string_view kind = TrimBlanks(file_type);
  return kind.size() >= 3 && plat::text::SameAsciiName(kind.substr(0, 3), "txt");
}

// Adds the items as free numbers of the category, with new serials; the caller
// holds the database lock inside a transaction.
void StoreNumbers(Database& db, const std::string& agentid, const std::string& tid, std::span<const ImportItem> batch,
                  const std::string& now) {
  if (batch.empty()) return;
  int64_t serial = ReserveNumberSerials(db, agentid, static_cast<int64_t>(batch.size()));
  Statement s(db.handle(),
              "INSERT INTO t_numberlist (agentid, tid, phone, names, status, creationtime, serialnumber) "
              "VALUES (?, ?, ?, ?, '0', ?, ?)");
  for (const ImportItem& item : batch) {
    s.Bind(1, agentid).Bind(2, tid).Bind(3, item.phone).Bind(4, item.name).Bind(5, now);
    s.Bind(6, std::to_string(serial++));
    s.Run();
    s.Reset();
  }
}

std::string InterruptedMsg(int64_t stored) {
  return "服务器停止,导入已中断,已导入" + std::to_string(stored) + "个号码";
}

}  // namespace

std::string Service::UploadRoomLocked(const std::string& session, uint64_t size) {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    bool old = now - it->second->created > limits_.life;
    bool running = false;
    if (it->second->started) {
      std::lock_guard<std::mutex> l(it->second->m);
      running = !it->second->finished;
    }
    it = old && !running ? uploads_.erase(it) : std::next(it);  // its file goes with it
  }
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
    if (!f.Write(body)) throw std::runtime_error("cannot write an upload");
    f.Close();
    return f;
  });
}

std::string Service::HandleUpload(HeldFile body, std::string_view file_type, std::string_view session_key) {
  const uint64_t size = body.size();
  // A refused body's file goes when this returns.
  return KeepUpload(size, file_type, session_key, [&] { return std::move(body); });
}

std::string Service::KeepUpload(uint64_t size, std::string_view file_type, std::string_view session_key,
                                const std::function<HeldFile()>& file) {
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
    std::string key = up->part0 + "_" + up->part1;
    uploads_[key] = up;
    return Wrap("up", Body("0", key));
  } catch (const std::exception&) {
    return Refusal("up", "服务器内部错误");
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
    if (it->second->started) throw RequestError("该文件已经开始导入");
    up = it->second;
  }
  std::string tid;
  {
    std::lock_guard<std::mutex> lock(db_mutex_);
    auto found = FindOwned(db_, "t_numberType", "tid", up->agentid, tid_text);
    if (!found) throw RequestError("号码分类不存在,请先选择号码分类");
    tid = *found;
  }
  // Claims the file: from here on only this request reads it, and a refusal
  // below gives it back for another start. Once read, it goes.
  HeldFile file;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    if (up->started) throw RequestError("该文件已经开始导入");
    up->started = true;
    file = std::move(up->file);
  }
  auto give_back = [&] {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    up->file = std::move(file);
    up->started = false;
  };
  size_t total = 0;
  std::vector<ImportItem> items;
  int64_t unreadable = 0;
  try {
    MappedFile mapped(file.path());
    std::string_view bytes = mapped.bytes();
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    std::vector<std::string_view> raw = SplitItems(bytes, kMaxImportItems);
    if (raw.size() > kMaxImportItems) throw RequestError("单次最多导入10万个号码");
    total = raw.size();
    items.reserve(raw.size());
    for (std::string_view r : raw) {
      std::optional<std::string> text = plat::text::FromGbk(r);
      if (!text || text->find('\0') != std::string::npos) {
        ++unreadable;
        continue;
      }
      size_t cut = text->rfind('_');
      std::string name = cut == std::string::npos ? std::string() : text->substr(0, cut);
      std::string phone(
          TrimBlanks(cut == std::string::npos ? std::string_view(*text) : std::string_view(*text).substr(cut + 1)));
      if (!PlausiblePhone(phone)) {
        ++unreadable;
        continue;
      }
      items.push_back({std::move(name), std::move(phone)});
    }
  } catch (...) {
    give_back();
    throw;
  }
  const std::string filekey = up->part0 + "_" + up->part1;
  try {
    // The import's state is kept with the data, so that a server stop cannot make
    // it unknown: 6002 then tells how far it came.
    std::lock_guard<std::mutex> lock(db_mutex_);
    Statement s(db_.handle(),
                "INSERT OR REPLACE INTO brenvo_imports (filekey, agentid, tid, total, done, stored, state, msg, "
                "updated) VALUES (?, ?, ?, ?, ?, 0, 'running', '', ?)");
    s.Bind(1, filekey).Bind(2, up->agentid).Bind(3, tid).Bind(4, static_cast<int64_t>(total));
    s.Bind(5, unreadable).Bind(6, NowText());
    s.Run();
  } catch (...) {
    give_back();
    throw;
  }
  file = HeldFile{};
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    up->total = static_cast<int64_t>(total);
    up->done = unreadable;
    std::lock_guard<std::mutex> l(up->m);
    up->msg = unreadable ? "有" + std::to_string(unreadable) + "个号码无法识别" : "";
  }
  if (total <= kImportWithinStart) {
    // Small enough to store at once: the reply then tells how it ended.
    ImportEnd end = StoreImport(*up, tid, items);
    EndImport(*up, end);
    if (end.state != "finished") throw RequestError(end.msg);
    return Ok("6001", end.msg);
  }
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    ++running_imports_;
    import_threads_.emplace_back(&Service::RunImport, this, up, tid, std::move(items));
  }
  return Ok("6001", "开始导入" + std::to_string(total) + "个号码");
}

void Service::RunImport(std::shared_ptr<Upload> up, std::string tid, std::vector<ImportItem> items) {
  ImportEnd end = StoreImport(*up, tid, items);
  // Once an import reads as finished, its thread is also listed as ended, so the
  // next import start or wait joins it.
  std::lock_guard<std::mutex> lock(upload_mutex_);
  EndImport(*up, end);
  --running_imports_;
  ended_imports_.push_back(std::this_thread::get_id());
  imports_cv_.notify_all();
}

Service::ImportEnd Service::StoreImport(Upload& up, const std::string& tid, const std::vector<ImportItem>& items) {
  const std::string filekey = up.part0 + "_" + up.part1;
  std::function<void(int64_t)> hook;
  {
    std::lock_guard<std::mutex> lock(hook_mutex_);
    hook = before_batch_;
  }
  const int64_t unreadable = up.total - static_cast<int64_t>(items.size());
  std::string finished_msg = "导入完成,成功导入" + std::to_string(items.size()) + "个号码";
  if (unreadable > 0) finished_msg += ",无法识别" + std::to_string(unreadable) + "个";
  int64_t imported = 0;
  bool ended = false;
  std::string error;
  try {
    // The last batch records the end of the import with its numbers: the import
    // reads as finished exactly when all of them are stored.
    size_t begin = 0;
    while (!ended && !stopping_) {
      if (hook) hook(imported);
      const size_t end = std::min(items.size(), begin + kImportBatch);
      const bool last = end == items.size();
      const int64_t count = static_cast<int64_t>(end - begin);
      const std::string now = NowText();
      std::lock_guard<std::mutex> lock(db_mutex_);
      Transaction tx(db_);
      StoreNumbers(db_, up.agentid, tid, std::span(items).subspan(begin, end - begin), now);
      Statement state(db_.handle(),
                      "UPDATE brenvo_imports SET done = done + ?, stored = stored + ?, state = ?, msg = ?, "
                      "updated = ? WHERE filekey = ?");
      state.Bind(1, count).Bind(2, count).Bind(3, last ? "finished" : "running").Bind(4, last ? finished_msg : "");
      state.Bind(5, now).Bind(6, filekey);
      state.Run();
      tx.Commit();
      imported += count;
      up.done += count;
      begin = end;
      ended = last;
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (ended) return {"finished", finished_msg};
  ImportEnd end = error.empty()
                      ? ImportEnd{"interrupted", InterruptedMsg(imported)}
                      : ImportEnd{"failed", "导入失败,已导入" + std::to_string(imported) + "个号码: " + error};
  try {
    std::lock_guard<std::mutex> lock(db_mutex_);
    Statement s(db_.handle(), "UPDATE brenvo_imports SET state = ?, msg = ?, updated = ? WHERE filekey = ?");
    s.Bind(1, end.state).Bind(2, end.msg).Bind(3, NowText()).Bind(4, filekey);
    s.Run();
  } catch (const std::exception&) {
    // The state stays "running", which the next start reads as interrupted.
  }
  return end;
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
  std::lock_guard<std::mutex> lock(db_mutex_);
  Statement s(db_.handle(),
              "SELECT total, done, stored, state, msg FROM brenvo_imports WHERE filekey = ? AND agentid = ?");
  s.Bind(1, filekey).Bind(2, agentid);
  if (filekey.empty() || !s.Step()) throw RequestError("导入任务不存在");
  const std::string state = s.Text(3);
  if (state == "interrupted" || state == "running") throw RequestError(InterruptedMsg(s.Int(2)));
  if (state != "finished") throw RequestError(s.Text(4));
  Json::Value inner = Body("0", s.Text(4));
  Json::Value data(Json::objectValue);
  data["data_zjd"] = static_cast<Json::Int64>(s.Int(0));
  data["data_dqjd"] = static_cast<Json::Int64>(s.Int(1));
  inner["dataoj"] = data;
  return Wrap("6002", inner);
}

}  // namespace brenvo::server
