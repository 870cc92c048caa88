#pragma once
// The import dialog: reads columns A and B of a spreadsheet into the import list,
// uploads the list, starts the server's import into the category chosen on the
// number page and follows its progress. An import once confirmed is uploaded and
// started even when the dialog closes meanwhile; only the following of its progress
// ends with the dialog.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/window.h"
#include "shell/api/calls.h"
#include "shell/job.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_HaoMaKuBuJuLei {

// Where the upload file is written: the folder "txt" in the program folder, or,
// when that cannot be written, a folder of the user's own (created as needed,
// readable by the user only): $XDG_CACHE_HOME/brenvo/txt, else ~/.cache/brenvo/txt,
// a relative XDG_CACHE_HOME or HOME counting as unset. Empty when neither can be made.
std::string UploadFolder();

class rg_ChuangKou_DaoRuHaoMaDuiHuaKuang : public plat::Generated<rg_ChuangKou_DaoRuHaoMaDuiHuaKuang, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_HaoMaKuBuJuLei::rg_ChuangKou_DaoRuHaoMaDuiHuaKuang";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  // The largest upload the server takes.
  static constexpr uint64_t kMaxUploadBytes = uint64_t{64} << 20;

  // What "立即入库" hands to the import, taken when the question is answered.
  struct ImportOrder {
    std::vector<std::string> items;
    std::string path;      // the spreadsheet path as the path box showed it
    std::string tid;       // the number page's category
    std::string category;  // its name, for a box after the dialog has closed
    int32_t count = 0;     // the valid count as the dialog showed it
  };

  rg_ChuangKou_DaoRuHaoMaDuiHuaKuang();
  ~rg_ChuangKou_DaoRuHaoMaDuiHuaKuang() override;
  int DesignWidth() const override { return 532; }
  int DesignHeight() const override { return 173; }
  void Layout() override;

  // Created: the title, an empty import list, the pool.
  int32_t rg_DaoRuChuShiHua(plat::Object* sender);
  // Destroying: a running read stops, and so does the following of an import's
  // progress, after the request in flight.
  int32_t rg_DaoRuXiaoHui(plat::Object* sender);
  // The pool's task handler (worker thread): kind 0 reads a spreadsheet, kind 1 imports.
  int32_t rg_DaoRuRenWuChuLi(plat::Object* sender, Task* task);
  // Clicked of the three buttons.
  int32_t rg_DaoRuDanJi(plat::Object* sender);

  // Worker side of kind 0: lets the user choose a spreadsheet and reads it.
  void rg_XuanZeDuQuBiaoGe(const Task& task);
  // The two counts as shown before a read, which a file refused part way puts back.
  struct Counts {
    std::string rows, valid;
  };
  // Reads the spreadsheet at path into the import list (worker thread).
  void ReadSpreadsheet(const Task& task, const std::string& path, const Counts& before);
  // Worker side of kind 1: writes and uploads the file, starts the import, polls.
  void rg_HaoMaRuKu(brenvo::JobRun& run, ImportOrder& order);
  // The 6002 progress request of one import; the server's reply.
  static api::Result rg_DaoRuJinDuQingQiu(const std::string& file_key);

  // Time between two progress requests, and how many progress replies in a row
  // may leave the count of done numbers where it was before the import gives up.
  void SetPollInterval(std::chrono::milliseconds interval) { poll_interval_ms_.store(interval.count()); }
  void SetStallPolls(int32_t polls) { stall_polls_.store(polls); }

  // True while a read or an import of this dialog runs (any thread).
  bool Busy() const { return reading_.load() > 0 || importing_.Busy(); }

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
  // How an import ended: failed with the text of its box, or not; and whether the
  // server had been asked to import by then.
  struct ImportEnd {
    bool failed = false;
    std::string text;
    bool started = false;
  };
  // The steps that closing the dialog does not stop: the file, the upload and the
  // start. True when the server took the import.
  bool UploadAndStart(brenvo::JobRun& run, ImportOrder& order, std::string& key, ImportEnd& end);
  // Polls the progress of the import of key until it is done, fails or the dialog closes.
  void FollowProgress(brenvo::JobRun& run, const std::string& key, ImportEnd& end);
  // UI thread.
  void EnableButtons();

  std::atomic<int32_t> reading_{0};
  std::atomic<int64_t> poll_interval_ms_{1000};
  std::atomic<int32_t> stall_polls_{60};
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_DaoRuXianChengChi;

 private:
  brenvo::Job importing_{brenvo::Job::kEndAfterClosing};  // after the pool

 public:
  BRENVO_MEMBERS(rg_DaoRuLuJingBiaoQian, rg_DaoRuLuJingKuang, rg_DaoRuXuanZeAnNiu, rg_DaoRuFenZuKuang,
                 rg_DaoRuHangShuBiaoQian, rg_DaoRuHangShuXianShi, rg_LiJiRuKuAnNiu, rg_DaoRuQingKongAnNiu,
                 rg_DaoRuYouXiaoShuBiaoQian, rg_DaoRuYouXiaoShuXianShi, rg_DaoRuZhuangTaiBiaoQian,
                 rg_DaoRuZhuangTaiTiao, rg_DaoRuXianChengChi)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_HaoMaKuBuJuLei
