#pragma once
// The publish-announcement window: writes an announcement, sends it to the
// staff members marked in the list, and lists and deletes the merchant's
// announcements.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/window.h"
#include "shell/job.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_FaBuXiaoXi {

// The announcement id of a moment: the local wall-clock time to the second,
// read back as seconds since 1970 with daylight saving time taken as not in
// effect, in decimal.
std::string rg_GongGaoBianHaoAt(std::time_t now);

// The final text of a publish: "发布公告成功" when every recipient row was
// stored, otherwise followed by the count stored and the names that failed.
std::string rg_FaBuJieGuoWenBen(int32_t stored, const std::vector<std::string>& failed);

class rg_ChuangKou_FaBuXiaoXi : public plat::Generated<rg_ChuangKou_FaBuXiaoXi, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_FaBuXiaoXi::rg_ChuangKou_FaBuXiaoXi";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  // Task kinds of the messages pool: its list load, and the sending of the
  // recipient rows of one announcement.
  static constexpr int32_t kLoadMessages = 0;
  static constexpr int32_t kSendRecipients = 1;

  rg_ChuangKou_FaBuXiaoXi();
  ~rg_ChuangKou_FaBuXiaoXi() override;
  int DesignWidth() const override { return 974; }
  int DesignHeight() const override { return 521; }
  void Layout() override;

  // Created: starts both pools and submits both loads.
  int32_t rg_ChuShiHuaChuangKou(plat::Object* sender);
  // Destroying: loads and a sending still running write nothing more.
  int32_t rg_XiaoHuiChuangKou(plat::Object* sender);
  // Task handler of both pools (worker thread).
  int32_t rg_ChuLiRenWu(plat::Object* sender, Task* task);
  void rg_JiaZaiJieShouRenYuan(const Task& task);
  void rg_JiaZaiXiaoXiLieBiao(const Task& task);
  // The sending (worker): the rows of uids under snaid; an empty uid is a staff
  // member without a valid one.
  void rg_FaSongJieShouRenYuanRenWu(brenvo::JobRun& run, const std::string& snaid, const std::vector<std::string>& uids,
                                    const std::vector<std::string>& names);
  // Queues a reload of the announcements.
  void rg_ShuaXinXiaoXiLieBiao();
  // Clicked of the five buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  void rg_FaBuGongGao(const std::string& title, const std::string& content);
  // Submits the sending of the recipient rows gathered by rg_FaBuGongGao.
  void rg_FaSongJieShouRenYuan();
  void rg_ShanChuXiaoXi(const std::string& snaid, const std::string& title);

  // The clock the announcement id is taken from (UI thread).
  std::function<std::time_t()> rg_ShiZhong = [] { return std::time(nullptr); };

  // True while a sending task has not finished (any thread).
  bool Sending() const { return sending_.Busy(); }

  plat::ui::GroupBox rg_FaBuGongGaoZu;
  plat::ui::ShapeBox rg_ZuoKuang;
  plat::ui::Label rg_BiaoTiBiaoQian;
  plat::ui::EditBox rg_BiaoTiKuang;
  plat::ui::Label rg_NeiRongBiaoQian;
  plat::ui::EditBox rg_NeiRongKuang;
  plat::ui::Label rg_JieShouRenYuanBiaoQian;
  plat::ui::PushButton rg_LiJiFaSongAnNiu;
  plat::ui::CheckListBox rg_RenYuanXuanZeKuang;
  plat::ui::PushButton rg_QuanXuanAnNiu;
  plat::ui::PushButton rg_FanXuanAnNiu;
  plat::ui::GroupBox rg_XiaoXiGuanLiZu;
  plat::ui::ShapeBox rg_YouKuang;
  plat::ui::ReportList rg_XiaoXiLieBiaoKuang;
  plat::ui::PushButton rg_ShanChuXiaoXiAnNiu;

 private:
  void SetButtonsEnabled(bool enabled);
  // UI thread: the end of a sending; stored[i] tells whether recipient names[i] was stored.
  void rg_FaSongWanCheng(const std::vector<bool>& stored, const std::vector<std::string>& names);

  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_RenYuanXianChengChi;
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XiaoXiXianChengChi;
  // The uid texts and the snaid of the announcement last published (UI thread).
  std::vector<std::string> rg_JieShouRenYuanLieBiao;
  std::string rg_GongGaoBianHao;

 private:
  // The uid of each staff item as the load read it; none when it is not a valid id (UI thread).
  std::vector<std::optional<int32_t>> uids_;
  // The names of the recipients being sent, in order (UI thread).
  std::vector<std::string> sending_names_;
  brenvo::Job sending_{brenvo::Job::kStopAtClosing};  // after the pools

 public:
  BRENVO_MEMBERS(rg_FaBuGongGaoZu, rg_ZuoKuang, rg_BiaoTiBiaoQian, rg_BiaoTiKuang, rg_NeiRongBiaoQian, rg_NeiRongKuang,
                 rg_JieShouRenYuanBiaoQian, rg_LiJiFaSongAnNiu, rg_RenYuanXuanZeKuang, rg_QuanXuanAnNiu,
                 rg_FanXuanAnNiu, rg_XiaoXiGuanLiZu, rg_YouKuang, rg_XiaoXiLieBiaoKuang, rg_ShanChuXiaoXiAnNiu,
                 rg_RenYuanXianChengChi, rg_XiaoXiXianChengChi, rg_GongGaoBianHao)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_FaBuXiaoXi
