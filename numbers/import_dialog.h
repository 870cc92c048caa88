#pragma once
// The import dialog: reads columns A and B of a spreadsheet into the import list,
// uploads the list, starts the server's import into the category chosen on the
// number page and follows its progress. An import once confirmed is uploaded and
// started even when the dialog closes meanwhile; only the following of its progress
// ends with the dialog.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/window.h"
#include "shell/pool.h"

namespace rg_com_HaoMaKuBuJuLei {

// Where the upload file is written: the folder "txt" in the program folder, or,
// when that cannot be written, a folder of the user's own (created as needed,
// readable by the user only). Empty when neither can be made.
std::string UploadFolder();

class rg_ChuangKou_DaoRuHaoMaDuiHuaKuang : public plat::Generated<rg_ChuangKou_DaoRuHaoMaDuiHuaKuang, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_HaoMaKuBuJuLei::rg_ChuangKou_DaoRuHaoMaDuiHuaKuang";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  // The largest upload the server takes.
  static constexpr uint64_t kMaxUploadBytes = uint64_t{64} << 20;

  rg_ChuangKou_DaoRuHaoMaDuiHuaKuang();
  ~rg_ChuangKou_DaoRuHaoMaDuiHuaKuang() override;
  int DesignWidth() const override { return 532; }
  int DesignHeight() const override { return 173; }
  void Layout() override;

  // Created: the title, an empty import list, the pool.
  int32_t rg_DaoRuChuShiHua(plat::Object* sender);
  // Destroying: a running read stops, and a running import stops following its
  // progress, after the request in flight.
  int32_t rg_DaoRuXiaoHui(plat::Object* sender);
  // The pool's task handler (worker thread): kind 0 reads a spreadsheet, kind 1 imports.
  int32_t rg_DaoRuRenWuChuLi(plat::Object* sender, Task* task);
  // Clicked of the three buttons.
  int32_t rg_DaoRuDanJi(plat::Object* sender);

  // Worker side of kind 0: lets the user choose a spreadsheet and reads it.
  void rg_XuanZeDuQuBiaoGe(const Task& task);
  // Reads the spreadsheet at path into the import list (worker thread).
  void ReadSpreadsheet(const Task& task, const std::string& path);
  // Worker side of kind 1: writes and uploads the file, starts the import, polls.
  void rg_HaoMaRuKu(const Task& task);
  // The 6002 progress request of one import; the reply text.
  static std::string rg_DaoRuJinDuQingQiu(const std::string& file_key);

  // Time between two progress requests, and how many progress replies in a row
  // may leave the count of done numbers where it was before the import gives up.
  void SetPollInterval(std::chrono::milliseconds interval) { poll_interval_ms_.store(interval.count()); }
  void SetStallPolls(int32_t polls) { stall_polls_.store(polls); }

  // True while a read or an import of this dialog runs (any thread).
  bool Busy() const { return running_.load() > 0; }

  plat::ui::Label rg_DaoRuLuJingBiaoQian;
  plat::ui::EditBox rg_DaoRuLuJingKuang;
  plat::ui::SuperButton rg_DaoRuXuanZeAnNiu;
  plat::ui::ShapeBox rg_DaoRuFenZuKuang;
  plat::ui::Label rg_DaoRuHangShuBiaoQian;
  plat::ui::Label rg_DaoRuHangShuXianShi;
  plat::ui::SuperButton rg_LiJiRuKuAnNiu;
  plat::ui::SuperButton rg_DaoRuQingKongAnNiu;
  plat::ui::Label rg_DaoRuYouXiaoShuBiaoQian;
  plat::ui::Label rg_DaoRuYouXiaoShuXianShi;
  plat::ui::Label rg_DaoRuZhuangTaiBiaoQian;
  plat::ui::StatusBar rg_DaoRuZhuangTaiTiao;

 private:
  // What "立即入库" hands to the import, taken when the question is answered.
  struct ImportJob {
    std::vector<std::string> items;
    std::string path;      // the spreadsheet path as the path box showed it
    std::string tid;       // the number page's category
    std::string category;  // its name, for a box after the dialog has closed
    int32_t count = 0;     // the valid count as the dialog showed it
  };
  // True while the showing the task was submitted in is still the current one.
  bool Alive(const Task& task) const { return task.rg_ZhengShu1 == showing_.load(); }
  // Waits up to the poll interval; false when the showing ended meanwhile.
  bool WaitBetweenPolls(const Task& task);
  // Message box owned by the dialog, unless the showing ended.
  void Tell(const Task& task, const std::string& text);
  // An import that cannot go on: the box of the dialog and its buttons back while the
  // showing lasts; after it, a box owned by the main window naming the category.
  void ImportFailed(const Task& task, const ImportJob& job, const std::string& text);
  void EnableButtons(const Task& task);
  void SubmitTask(int32_t kind);

  std::atomic<int32_t> showing_{0};
  std::atomic<int32_t> running_{0};
  std::atomic<int64_t> poll_interval_ms_{1000};
  std::atomic<int32_t> stall_polls_{60};
  std::atomic<bool> ending_{false};  // the dialog object is being destroyed
  std::mutex mutex_;                 // guards jobs_ and wakes the polls
  std::condition_variable wake_;
  std::deque<ImportJob> jobs_;  // confirmed imports their tasks have not taken yet

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_DaoRuXianChengChi;

  BRENVO_MEMBERS(rg_DaoRuLuJingBiaoQian, rg_DaoRuLuJingKuang, rg_DaoRuXuanZeAnNiu, rg_DaoRuFenZuKuang,
                 rg_DaoRuHangShuBiaoQian, rg_DaoRuHangShuXianShi, rg_LiJiRuKuAnNiu, rg_DaoRuQingKongAnNiu,
                 rg_DaoRuYouXiaoShuBiaoQian, rg_DaoRuYouXiaoShuXianShi, rg_DaoRuZhuangTaiBiaoQian,
                 rg_DaoRuZhuangTaiTiao, rg_DaoRuXianChengChi)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_HaoMaKuBuJuLei
