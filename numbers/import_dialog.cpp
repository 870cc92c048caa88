/*
 * A dialog that reads numbers from a chosen spreadsheet and imports them into the current category
 * on the server. Both jobs run on rg_DaoRuXianChengChi: rg_DaoRuDanJi submits a kRead task through
 * loads_ or starts a kImport job through importing_, and rg_DaoRuRenWuChuLi dispatches them. A
 * read shows its counts through loads_.Fill and stops once its load tag is no longer current. An
 * import serialises the list, passes it through a private temporary file, uploads it, starts the
 * server's import and polls its progress. The buttons are disabled while either job runs, and
 * EnableButtons restores them.
 */
#include "numbers/import_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>

#include "numbers/import_file.h"
#include "platform/text/codepage.h"
#include "platform/ui/boxes.h"
#include "platform/ui/definition_texts.h"
#include "platform/ui/file_dialog.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/api/transport.h"
#include "shell/boxes.h"
#include "shell/main_window_link.h"
#include "shell/md5.h"
#include "shell/pictures.h"
#include "shell/settings.h"

namespace rg_com_HaoMaKuBuJuLei {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

namespace {

// Pairs of description and pattern separated by bars, in the form the file dialog takes them.
constexpr const char kFilter[] = "excel2010(*.xlsx)|*.xlsx|excel2003(*.xls)|*.xls";
constexpr const char kParts[] =
    "110\n0\n-1\n号码数量：\n\n100\n0\n-1\n\n\n5000\n0\n-1\n提示：最大支持单次导入10万个号码资源。\n\n5000\n0\n-1\n\n";
constexpr const char kReadDone[] = "分析内容已完成，等待号码入库...";
constexpr const char kWriteFailed[] = "预处理文件出现问题,请重试！";

// Task kinds stored in rg_RenWuLeiXing and dispatched by rg_DaoRuRenWuChuLi; any other value is
// ignored.
constexpr int32_t kRead = 0;
constexpr int32_t kImport = 1;
constexpr int kSheet = 0;  // the dialog's one load list: the spreadsheet read

// A folder that exists (made when missing) and that this user may write into.
bool UsableFolder(const std::string& folder) {
  // EEXIST is also returned for an existing plain file, so the stat below checks that the path is
  // a directory, and access checks that entries can be created in it.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Writes bytes to a new file only the user can read; a link in its place is not followed.
bool WritePrivateFile(const std::string& path, const std::string& bytes) {
  // The mode applies only when the file is created, so fchmod narrows a file that already existed;
  // O_TRUNC drops its old contents.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0600) == 0;
  size_t written = 0;
  // Partial writes resume where they stopped and EINTR retries. A write of 0 bytes counts as a
  // failure, so the loop cannot spin.
  while (ok && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      written += static_cast<size_t>(n);
  }
  // An error reported at close fails the write too.
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool ReadPrivateFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[1 << 16];
  bool ok = true;
  for (;;) {
    // Reads until end of file (0) or an error, retrying on EINTR. Bytes read before an error stay
    // in bytes, but the result is false.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// The category's name from its node text "name(count)".
std::string CategoryName(const std::string& node_text) {
  // Examples: "VIP(12)" gives "VIP"; "a(b)(3)" gives "a(b)" because the last parenthesis is used;
  // text not ending in ')' is returned whole.
  const size_t open = node_text.rfind('(');
  if (open == std::string::npos || node_text.empty() || node_text.back() != ')') return node_text;
  return node_text.substr(0, open);
}

constexpr const char kOpenFailed[] = "打开EXCEL失败,请确保是完整的EXCEL文件。";
constexpr const char kReading[] = "正在获取文件内容。。。 ";

// What the user should know of a file before importing it, one note a line; empty
// when there is nothing to tell.
std::string ReadNotes(const SheetItems& read) {
  std::string notes;
  auto add = [&](const std::string& note) { notes += (notes.empty() ? "" : "\n") + note; };
  if (read.mended > 0) add(std::to_string(read.mended) + "个号码含&、|或_,已换成空格。");
  if (read.unmappable > 0) add(std::to_string(read.unmappable) + "个号码含无法保存的生僻字或符号,入库时将换成?。");
  // data_below is negative when no content follows an empty row. Rows are shown counting from 1,
  // so empty_row 4 and data_below 6 read as rows 5 and 7.
  if (read.data_below >= 0) {
    add("第" + std::to_string(read.empty_row + 1) + "行为空,其下第" + std::to_string(read.data_below + 1) +
        "行起的内容未读取,请删去空行后重新选择文件。");
  }
  return notes;
}

}  // namespace

// Prefers a txt folder under the program folder, and otherwise brenvo/txt under the user's cache
// folder. The result ends in a separator so a file name can be appended. It is empty when neither
// folder is usable, which the upload treats as a write failure.
std::string UploadFolder() {
  const std::string program_folder = rg_QuYunXingMuLu();
  if (!program_folder.empty() && UsableFolder(program_folder + "txt")) return program_folder + "txt/";
  const std::string base = settings::UserFolder("XDG_CACHE_HOME", ".cache");
  if (base.empty()) return {};
  std::error_code ec;
  // Errors here are ignored: UsableFolder below decides whether the folder can be used.
  std::filesystem::create_directories(base + "/brenvo", ec);
  const std::string folder = base + "/brenvo/txt";
  if (!UsableFolder(folder)) return {};
  ::chmod(folder.c_str(), 0700);
  return folder + "/";
}

rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_ChuangKou_DaoRuHaoMaDuiHuaKuang() {
  SetTitle("导入号码");
  rg_DaoRuXianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuRenWuChuLi>(
      this, target_.get());
}

// A read still running stops; an import still being uploaded or started finishes that
// without a box (importing_, after the pool, goes first); the pool then waits for both.
rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::~rg_ChuangKou_DaoRuHaoMaDuiHuaKuang() { loads_.NewShowing(); }

void rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::Layout() {
  Created.BindMethod<&rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuChuShiHua>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuXiaoHui>(this, target_.get());

  rg_DaoRuLuJingBiaoQian.SetText("文件路径：");
  Place(rg_DaoRuLuJingBiaoQian, 11, 12, 60, 32);  // 101
  rg_DaoRuLuJingKuang.SetText("");
  rg_DaoRuLuJingKuang.SetReadOnly(true);
  rg_DaoRuLuJingKuang.SetBackColor(plat::ui::Rgb(236, 236, 236));
  rg_DaoRuLuJingKuang.SetTextColor(plat::ui::Rgb(0, 0, 0));
  rg_DaoRuLuJingKuang.SetCueText("请选择号码批量文件");
  Place(rg_DaoRuLuJingKuang, 75, 12, 368, 32);  // 102
  rg_DaoRuXuanZeAnNiu.SetText("选择文件");
  rg_DaoRuXuanZeAnNiu.SetStyle(1);
  rg_DaoRuXuanZeAnNiu.SetSystemColors(true);
  const plat::ui::Image choose = brenvo::ResourcePicture(523);
  rg_DaoRuXuanZeAnNiu.SetImages(choose, choose, choose);
  rg_DaoRuXuanZeAnNiu.SetEnabled(true);
  Place(rg_DaoRuXuanZeAnNiu, 446, 12, 80, 32);  // 103

  rg_DaoRuFenZuKuang.SetLineStyle(3);
  rg_DaoRuFenZuKuang.SetLineColor(plat::ui::Rgb(0, 0, 0));
  Place(rg_DaoRuFenZuKuang, 4, 57, 525, 91);  // 104
  rg_DaoRuHangShuBiaoQian.SetText("行数：");
  Place(rg_DaoRuHangShuBiaoQian, 7, 20, 41, 25, &rg_DaoRuFenZuKuang);  // 105
  rg_DaoRuHangShuXianShi.SetText("0");
  rg_DaoRuHangShuXianShi.SetTextColor(plat::ui::Rgb(255, 0, 0));
  rg_DaoRuHangShuXianShi.SetAlignment(plat::ui::Label::kCentre);
  Place(rg_DaoRuHangShuXianShi, 56, 20, 160, 25, &rg_DaoRuFenZuKuang);  // 106
  rg_LiJiRuKuAnNiu.SetText("立即入库");
  rg_LiJiRuKuAnNiu.SetStyle(1);
  rg_LiJiRuKuAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(0, 185, 0), plat::ui::Rgb(0, 147, 0)));
  rg_LiJiRuKuAnNiu.SetToolTip("立即入库");
  const plat::ui::Image import = brenvo::ResourcePicture(524);
  rg_LiJiRuKuAnNiu.SetImages(import, import, import);
  rg_LiJiRuKuAnNiu.SetEnabled(true);
  Place(rg_LiJiRuKuAnNiu, 448, 20, 71, 25, &rg_DaoRuFenZuKuang);  // 107
  rg_DaoRuQingKongAnNiu.SetText("清空");
  rg_DaoRuQingKongAnNiu.SetStyle(1);
  rg_DaoRuQingKongAnNiu.SetColors(
      brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(96, 96, 96), plat::ui::Rgb(192, 192, 192)));
  rg_DaoRuQingKongAnNiu.SetToolTip("清空列表与文件");
  const plat::ui::Image clear = brenvo::ResourcePicture(510);
  rg_DaoRuQingKongAnNiu.SetImages(clear, clear, clear);
  rg_DaoRuQingKongAnNiu.SetEnabled(true);
  Place(rg_DaoRuQingKongAnNiu, 376, 20, 71, 25, &rg_DaoRuFenZuKuang);  // 108
  rg_DaoRuYouXiaoShuBiaoQian.SetText("有效号码数：");
  Place(rg_DaoRuYouXiaoShuBiaoQian, 224, 20, 72, 25, &rg_DaoRuFenZuKuang);  // 109
  rg_DaoRuYouXiaoShuXianShi.SetText("0");
  rg_DaoRuYouXiaoShuXianShi.SetTextColor(plat::ui::Rgb(0, 223, 0));
  Place(rg_DaoRuYouXiaoShuXianShi, 305, 20, 64, 25, &rg_DaoRuFenZuKuang);  // 110
  rg_DaoRuZhuangTaiBiaoQian.SetText("等待选择文件..");
  rg_DaoRuZhuangTaiBiaoQian.SetToolTip("");
  rg_DaoRuZhuangTaiBiaoQian.SetTextColor(plat::ui::Rgb(255, 0, 0));
  Place(rg_DaoRuZhuangTaiBiaoQian, 7, 55, 352, 25, &rg_DaoRuFenZuKuang);  // 111
  rg_DaoRuZhuangTaiTiao.SetPartsText(kParts);
  Place(rg_DaoRuZhuangTaiTiao, 3, 151, 532, 22);  // 112

  // All three buttons share rg_DaoRuDanJi, which tells them apart by sender.
  for (plat::ui::SuperButton* b : {&rg_DaoRuXuanZeAnNiu, &rg_LiJiRuKuAnNiu, &rg_DaoRuQingKongAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuDanJi>(this, target_.get());
  }
}

int32_t rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuChuShiHua(plat::Object*) {
  SetTitle(" 号码分类 ->导入号码 ");
  // A new showing makes the load tags of older reads stale, so a read left from an earlier showing
  // stops and shows nothing.
  loads_.NewShowing();
  rg_DaoRuHaoMaLieBiao.Set({});
  rg_DaoRuXianChengChi.Start();
  return 0;
}

int32_t rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuXiaoHui(plat::Object*) {
  // Stops a running read at its next progress callback, where IsCurrent turns false.
  loads_.NewShowing();
  importing_.Close();
  return 0;
}

int32_t rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuRenWuChuLi(plat::Object* sender, Task* task) {
  if (sender != &rg_DaoRuXianChengChi || task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == kRead) {
    rg_XuanZeDuQuBiaoGe(record);
    // reading_ drops only after the read, with its dialogs and updates, has returned.
    reading_.fetch_sub(1);
  } else if (record.rg_RenWuLeiXing == kImport) {
    brenvo::Job::RunTask(record);  // rg_HaoMaRuKu
  }
  return 0;
}

int32_t rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuDanJi(plat::Object* sender) {
  if (sender == &rg_DaoRuXuanZeAnNiu) {
    // One read or import at a time: the choose button waits for the task to end.
    rg_DaoRuXuanZeAnNiu.SetEnabled(false);
    Task task;
    task.rg_RenWuLeiXing = kRead;
    // The count is raised before submitting, so the handler's decrement can never come first. A
    // refused submit undoes it and gives the buttons back.
    reading_.fetch_add(1);
    if (loads_.Submit(rg_DaoRuXianChengChi, task, kSheet) != 1) {
      reading_.fetch_sub(1);
      EnableButtons();
    }
  } else if (sender == &rg_DaoRuQingKongAnNiu) {
    rg_DaoRuLuJingKuang.SetText("");
    rg_DaoRuZhuangTaiBiaoQian.SetText("等待选择号码文件");
    rg_DaoRuZhuangTaiBiaoQian.SetToolTip("");
    rg_DaoRuHaoMaLieBiao.Set({});
    rg_DaoRuHangShuXianShi.SetText("0");
    rg_DaoRuYouXiaoShuXianShi.SetText("0");
  } else if (sender == &rg_LiJiRuKuAnNiu) {
    // The limit is checked against the valid-count label and is inclusive: 100000 is refused,
    // while 99999 goes on.
    const int32_t n = plat::ui::ReadLeadingInt(rg_DaoRuYouXiaoShuXianShi.Text());
    if (n >= 100000) {
      rg_XinXiKuang("单个文件最大支持10万个号码导入库！", plat::ui::kMbOk, brenvo::kTipCaption);
      return 0;
    }
    // Any answer but OK, including closing the box, leaves everything as it was.
    if (rg_XinXiKuang("是否确认将号码导入库？", plat::ui::kMbOkCancel, brenvo::kTipCaption) != plat::ui::kIdOk)
      return 0;
    // The order is a snapshot taken now and moved into the job, so clearing or rereading in the
    // dialog cannot change what is imported.
    ImportOrder order{rg_DaoRuHaoMaLieBiao.Get(), rg_DaoRuLuJingKuang.Text(), rg_DangQianHaoMaFenLeiID.Get(),
                      CategoryName(rg_DangQianHaoMaFenLeiMing.Get()), n};
    rg_DaoRuQingKongAnNiu.SetEnabled(false);
    rg_LiJiRuKuAnNiu.SetEnabled(false);
    rg_DaoRuXuanZeAnNiu.SetEnabled(false);
    Task task;
    task.rg_RenWuLeiXing = kImport;
    const bool started =
        importing_.Start(rg_DaoRuXianChengChi, task,
                         [this, order = std::move(order)](brenvo::JobRun& run) mutable { rg_HaoMaRuKu(run, order); });
    // A job that never starts would leave all three buttons disabled, so they are restored here.
    if (!started) EnableButtons();
  }
  return 0;
}

void rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::EnableButtons() {
  rg_LiJiRuKuAnNiu.SetEnabled(true);
  rg_DaoRuQingKongAnNiu.SetEnabled(true);
  rg_DaoRuXuanZeAnNiu.SetEnabled(true);
}

// ---- reading ---------------------------------------------------------------------

void rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_XuanZeDuQuBiaoGe(const Task& task) {
  std::string path;
  const int32_t chosen = plat::ui::OpenFileDialogFor(brenvo::MainWindowForm(), path, kFilter);
  // Any result but 1 is taken as a cancelled choice. Only the choose button is enabled again,
  // since the others were not disabled for this read.
  if (chosen != 1) {
    loads_.Fill(task, [&] { rg_DaoRuXuanZeAnNiu.SetEnabled(true); });
    return;
  }
  Counts before;
  const bool reading = loads_.Fill(task, [&] {
    // The counts shown before the read are kept so that a refused file can put them back.
    before = {rg_DaoRuHangShuXianShi.Text(), rg_DaoRuYouXiaoShuXianShi.Text()};
    rg_DaoRuQingKongAnNiu.SetEnabled(false);
    rg_LiJiRuKuAnNiu.SetEnabled(false);
    rg_DaoRuXuanZeAnNiu.SetEnabled(false);
    rg_DaoRuZhuangTaiBiaoQian.SetText(kReading);
    rg_DaoRuZhuangTaiBiaoQian.SetToolTip("");
    rg_DaoRuLuJingKuang.SetText(path);
  });
  // The read runs only when Fill returned true, which is also the only case in which the loading
  // state above was shown.
  if (reading) ReadSpreadsheet(task, path, before);
}

void rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::ReadSpreadsheet(const Task& task, const std::string& path,
                                                         const Counts& before) {
  auto shown = std::chrono::steady_clock::now();
  SheetItems read = ReadSheetItems(path, [&](long row, size_t items) {
    // Returning false stops the read once a newer showing has made this task stale.
    if (!loads_.IsCurrent(task.load_tag)) return false;
    // The counts follow the reading a few times a second, not at every row.
    const auto now = std::chrono::steady_clock::now();
    // Example: calls at 30, 60 and 90 ms after the read began update nothing; a call at 120 ms
    // updates the labels and restarts the 100 ms window.
    if (now - shown < std::chrono::milliseconds(100)) return true;
    shown = now;
    const std::string count = std::to_string(items);
    loads_.Fill(task, [&] {
      rg_DaoRuZhuangTaiBiaoQian.SetText("正在分析文件内容.." + std::to_string(row));
      rg_DaoRuYouXiaoShuXianShi.SetText(count);
      rg_DaoRuHangShuXianShi.SetText(count);
    });
    return true;
  });
  // A read that became stale during its last rows leaves the dialog untouched.
  if (!loads_.IsCurrent(task.load_tag)) return;
  if (!read.opened || read.damaged) {
    // A file that cannot be read to its end is refused whole, like one that cannot be
    // opened: nothing of it can be imported, and the counts show what they showed before.
    loads_.Fill(task, [&] {
      rg_DaoRuHangShuXianShi.SetText(before.rows);
      rg_DaoRuYouXiaoShuXianShi.SetText(before.valid);
      rg_DaoRuZhuangTaiBiaoQian.SetText(kReading);
    });
    const std::string text = read.damaged ? std::string(kOpenFailed) + "\n文件后部已损坏,未能读取。" : kOpenFailed;
    plat::ui::rg_DingShiXinXiKuang(text, plat::ui::kMbOk, brenvo::kReminderCaption);
    // Only the choose button comes back; import and clear stay disabled after a refused file.
    loads_.Fill(task, [&] { rg_DaoRuXuanZeAnNiu.SetEnabled(true); });
    return;
  }
  // Both labels show the item count, which is taken before the items are moved into the list.
  const std::string count = std::to_string(read.items.size());
  const std::string notes = ReadNotes(read);
  loads_.Fill(task, [&] {
    rg_DaoRuHaoMaLieBiao.Set(std::move(read.items));
    rg_DaoRuYouXiaoShuXianShi.SetText(count);
    rg_DaoRuHangShuXianShi.SetText(count);
    rg_DaoRuZhuangTaiBiaoQian.SetText(kReadDone);
    rg_DaoRuZhuangTaiBiaoQian.SetToolTip(notes.empty() ? "" : std::string(kReadDone) + "\n" + notes);
    // The notes do not fit the status line: the user reads them in full before the
    // import can be confirmed.
    if (!notes.empty()) rg_XinXiKuang(notes, plat::ui::kMbOk, brenvo::kReminderCaption);
    EnableButtons();
  });
}

// ---- the import --------------------------------------------------------------------

api::Result rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_DaoRuJinDuQingQiu(const std::string& file_key) {
  return api::ImportProgress(file_key);
}

// end.started marks that the server accepted the import. At the end, a shown dialog reports any
// failure and gets its buttons back. Otherwise, only failures that came before the server started
// are reported, in a box on the main window that names the category.
void rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::rg_HaoMaRuKu(brenvo::JobRun& run, ImportOrder& order) {
  ImportEnd end;
  std::string key;
  if (UploadAndStart(run, order, key, end)) {
    end.started = true;
    // The server imports on its own from here; its progress is followed while the
    // dialog is shown.
    FollowProgress(run, key, end);
  }
  run.End([&](bool shown) {
    if (shown) {
      if (end.failed) rg_XinXiKuang(end.text, plat::ui::kMbOk, brenvo::kTipCaption);
      EnableButtons();
    } else if (end.failed && !end.started) {
      brenvo::MainWindowBox("号码未能导入“" + order.category + "”：" + end.text, plat::ui::kMbOk, brenvo::kTipCaption);
    }
  });
}

bool rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::UploadAndStart(brenvo::JobRun& run, ImportOrder& order, std::string& key,
                                                        ImportEnd& end) {
  // status shows a line through run.Progress; fail records the failure and returns false, so that
  // return fail(...) ends the upload.
  auto status = [&](const std::string& text) { run.Progress([&] { rg_DaoRuZhuangTaiBiaoQian.SetText(text); }); };
  auto fail = [&](const std::string& text) {
    end.failed = true;
    end.text = text;
    return false;
  };
  run.Progress([&] { rg_DaoRuZhuangTaiBiaoQian.SetToolTip(""); });
  // More than 10000 numbers selects the longer wait message.
  status(order.count > 10000 ? "导入的文件过大,正在预处理文件,请耐心等待.." : "正在预处理文件,请耐心等待..");
  const std::string bytes = UploadFileBytes(order.items);
  // The list is no longer needed once it is serialised, so its memory is freed before the upload.
  order.items.clear();
  // The size is checked before anything is written to disk.
  if (bytes.size() > kMaxUploadBytes) return fail("号码文件超过64MB,无法上传,请分成几个文件导入。");

  // The file holds customers' names and phones: only the user may read it, and it
  // goes as soon as it has been read back. The same spreadsheet gives the same file
  // name, and an import confirmed after its dialog closed may still be running beside
  // a new one, so the file is written, read back and removed under one lock.
  const std::string folder = UploadFolder();
  std::string name = program::rg_JiSuanMD5(plat::text::ToGbk(order.path));
  if (name.empty()) name = "D41D8CD98F00B204E9800998ECF8427E";  // the digest of no bytes
  const std::string file = folder + name + ".txt";
  std::string sent;
  bool written = false;
  {
    static std::mutex upload_files;
    std::lock_guard lock(upload_files);
    // Short-circuits: no folder means no write. sent holds the bytes read back from the file, and
    // those are what is posted.
    written = !folder.empty() && WritePrivateFile(file, bytes) && ReadPrivateFile(file, sent);
    // The file is removed whether or not the write succeeded, so a partial file is not left
    // behind.
    if (!folder.empty()) ::unlink(file.c_str());
  }
  if (!written) {
    status(kWriteFailed);
    return fail(kWriteFailed);
  }
  status("文件预处理成功,开始入库...");
  // The size header describes sent, the bytes read back.
  const std::vector<std::string> headers = {"fy-type:txt;" + UploadSizeText(sent.size()),
                                            "fy_key:" + rg_DengLuXinXi.userkey.Get()};
  const std::string reply = api::PostToServer(sent, headers);
  const api::Result up = api::ReadResult("up", reply);
  if (!up.Ok()) return fail(up.Message());
  // The key names the uploaded file. It is kept in rg_ShangChuanWenJianHao, split into the two
  // parts ImportStart takes, and used for every progress poll.
  key = up.msg;
  rg_ShangChuanWenJianHao = key;
  const auto parts = SplitFileKey(key);
  if (!parts) return fail("未知错误,请重试!");

  const api::Result start = api::ImportStart(parts->first, parts->second, order.tid);
  if (!start.Ok()) return fail(start.Message());
  return true;
}

void rg_ChuangKou_DaoRuHaoMaDuiHuaKuang::FollowProgress(brenvo::JobRun& run, const std::string& key, ImportEnd& end) {
  auto fail = [&](const std::string& text) {
    end.failed = true;
    end.text = text;
  };
  std::optional<int32_t> last_done;
  int32_t unmoved = 0;
  // Each pass polls once. A stop seen after the request returns ends the follow without recording
  // a failure.
  while (!run.Stopped()) {
    const api::Result r = rg_DaoRuJinDuQingQiu(key);
    if (run.Stopped()) return;
    if (!r.Ok()) return fail(r.Message());
    const api::Node progress = r.Object();
    if (!progress.IsObject()) return fail(r.msg.empty() ? "服务器没有返回导入进度,请稍后查看号码库。" : r.msg);
    const int32_t total = plat::ui::ReadLeadingInt(progress.Member("data_zjd").Text());
    const int32_t done = plat::ui::ReadLeadingInt(progress.Member("data_dqjd").Text());
    // The server's import is taken as done once at most 100 numbers are left; its
    // msg tells the outcome only when the count has reached the total.
    if (int64_t{done} >= int64_t{total} - 100) {
      // The subtraction is widened so that a total near INT32_MIN cannot overflow. Example: total
      // 5000 and done 4900 counts as done, while 4899 is polled again; msg is appended only at
      // 5000.
      const std::string status = done >= total ? "所有数据导入完成！" + r.msg : "所有数据导入完成！";
      run.Progress([&] {
        rg_DaoRuZhuangTaiBiaoQian.SetText(status);
        rg_DaoRuZhuangTaiBiaoQian.SetToolTip(status);
      });
      return;
    }
    // The text shows the total before the count done.
    run.Progress([&] {
      rg_DaoRuZhuangTaiBiaoQian.SetText("正在处理这些数据,请耐心等候," + std::to_string(total) + "/" +
                                        std::to_string(done));
    });
    // The first poll always sets last_done, since the optional starts empty. Example with
    // stall_polls_ 3: done values of 200, 200, 200, 200 fail at the fourth poll, while any change
    // resets the count.
    if (done == last_done) {
      if (++unmoved >= stall_polls_.load()) return fail("服务器长时间没有导入进展,已停止查询进度,请稍后查看号码库。");
    } else {
      last_done = done;
      unmoved = 0;
    }
    // Both limits are loaded on each poll, so a changed value applies at the next one. A false
    // Wait ends the follow without a failure.
    if (!run.Wait(std::chrono::milliseconds(poll_interval_ms_.load()))) return;
  }
}

}  // namespace rg_com_HaoMaKuBuJuLei
