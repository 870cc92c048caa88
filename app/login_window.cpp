/*
 * Builds and drives the login form. Layout places the controls and binds the form's Created,
 * FirstActivation and Destroying events, and each control's events, to member handlers. On
 * creation the form starts Trallo.exe from the run folder, or ends the process if that file is
 * absent. It then loads the saved account, opened password and remember flag from conf.dat and
 * starts the thread pool. First activation queues a type-0 task, which the pool hands to
 * rg_JianCeFuWuQi; that handler calls the server check and writes the result into status part 1.
 * The login button saves or clears the remembered fields, calls api::Login, copies the reply into
 * rg_DengLuXinXi, and replaces this form with the main window and its menu.
 */
#include "app/login_window.h"

#include <QProcess>
#include <QString>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "platform/ui/boxes.h"
#include "platform/ui/definition_texts.h"
#include "resources/images.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/pictures.h"
#include "shell/settings.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

namespace {

// Width, style, icon, text and tip of each part.
const char kStatusParts[] =
    "120\n256\n-1\n 中心服务:\n\n"
    "200\n256\n-1\n\n服务器当前运行状态\n"
    "5000\n256\n-1\n\n";

// The error_code overload of exists returns false instead of throwing, so a path that cannot be
// inspected counts as missing and leads to the exit in rg_DengLuChuangJian.
bool UpdaterPresent(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

void StartUpdater(const std::string& path) {
  // Started on its own and never waited for; the path alone is the command line.
  QProcess::startDetached(QString::fromStdString(path), {});
}

}  // namespace

// Plain concatenation, so the run folder text must already end with a separator for conf.dat to
// land inside that folder.
std::string rg_PeiZhiWenJianLuJing() { return rg_QuYunXingMuLu() + "conf.dat"; }

// strtoll skips leading blanks, takes an optional sign and digits, and stops at the first other
// character; out-of-range text saturates to the 64-bit limits. For example, " -0012ab" gives -12,
// so "-12"; "abc", "0" and "000" all give 0, so the box is cleared.
std::string rg_ZhangHaoGuiFanWenBen(const std::string& text) {
  long long value = std::strtoll(text.c_str(), nullptr, 10);  // leading blanks, sign, digits
  if (value == 0) return std::string();
  return std::to_string(value);
}

rg_WoDeZhuChuangKou::rg_WoDeZhuChuangKou() {
  // Bound in the constructor, so the task handler is in place before rg_DengLuChuangJian starts
  // the pool.
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_WoDeZhuChuangKou::rg_JianCeFuWuQi>(this, target_.get());
}

void rg_WoDeZhuChuangKou::Layout() {
  // The three form events drive the life cycle: Created does the updater check and loads settings,
  // FirstActivation queues the server check, and Destroying stops the pool.
  FirstActivation.BindMethod<&rg_WoDeZhuChuangKou::rg_TiJiaoJianCeRenWu>(this, target_.get());
  Created.BindMethod<&rg_WoDeZhuChuangKou::rg_DengLuChuangJian>(this, target_.get());
  Destroying.BindMethod<&rg_WoDeZhuChuangKou::rg_TingZhiXianChengChi>(this, target_.get());

  rg_DengLuZhuangTaiTiao.SetPartsText(kStatusParts);
  rg_DengLuZhuangTaiTiao.SetFont("微软雅黑, 9, 0, 0, 0, 0, 0");
  // The image list is optional. Without it, the icon indexes 0 and 1 that rg_JianCeFuWuQi sets
  // have nothing to show.
  if (const char* strip = brenvo_image_path(500)) rg_DengLuZhuangTaiTiao.SetImageList(strip, 16);
  Place(rg_DengLuZhuangTaiTiao, 0, 429, 720, 20);  // 101

  rg_ZhangHaoKuang.SetCueText("请输入账号/手机号");
  Place(rg_ZhangHaoKuang, 265, 150, 210, 30);  // 102
  // The account box filters each typed character and is rewritten to its canonical number when it
  // loses the focus.
  rg_ZhangHaoKuang.CharInput.BindMethod<&rg_WoDeZhuChuangKou::rg_ZhangHaoZiFu>(this, target_.get());
  rg_ZhangHaoKuang.LostFocus.BindMethod<&rg_WoDeZhuChuangKou::rg_ZhangHaoShiQuJiaoDian>(this, target_.get());

  rg_MiMaKuang.SetCueText("请输入密码");
  rg_MiMaKuang.SetPasswordMode(true);
  Place(rg_MiMaKuang, 265, 207, 210, 30);  // 103

  rg_DengLuAnNiu.SetText("登 录");
  Place(rg_DengLuAnNiu, 201, 326, 140, 40);  // 104
  rg_DengLuAnNiu.Clicked.BindMethod<&rg_WoDeZhuChuangKou::rg_ChuLiDengLu>(this, target_.get());

  rg_ZhangHaoBiaoQian.SetText("账 号：");
  rg_ZhangHaoBiaoQian.SetAlignment(plat::ui::Label::kRight);
  Place(rg_ZhangHaoBiaoQian, 169, 150, 92, 30);  // 105

  rg_MiMaBiaoQian.SetText("密 码：");
  rg_MiMaBiaoQian.SetAlignment(plat::ui::Label::kRight);
  Place(rg_MiMaBiaoQian, 169, 207, 92, 30);  // 106

  rg_GuanBiAnNiu.SetText("关 闭");
  Place(rg_GuanBiAnNiu, 353, 326, 140, 40);  // 107
  // Both buttons share rg_ChuLiDengLu, which tells them apart by the sender.
  rg_GuanBiAnNiu.Clicked.BindMethod<&rg_WoDeZhuChuangKou::rg_ChuLiDengLu>(this, target_.get());

  rg_BiaoTouKuang.SetFillColor(brenvo::kHeaderBlue);
  rg_BiaoTouKuang.SetSunkenBorder(true);
  Place(rg_BiaoTouKuang, 0, 0, 720, 100);  // 108

  rg_TuBiaoKuang.SetImage(brenvo::ResourcePicture(501));
  rg_TuBiaoKuang.SetMode(plat::ui::PictureBox::kFitCentred);
  // The last argument places the picture relative to the header box, not the form.
  Place(rg_TuBiaoKuang, 189, 20, 46, 46, &rg_BiaoTouKuang);  // 109

  rg_BiaoTiBiaoQian.SetText("Quorin呼叫号码分配系统 V1.0.0");
  rg_BiaoTiBiaoQian.SetTextColor(plat::ui::Rgb(255, 255, 255));
  rg_BiaoTiBiaoQian.SetBackColor(brenvo::kHeaderBlue);
  rg_BiaoTiBiaoQian.SetFont("微软雅黑, 18, 0, 0, 0, 0, 0");
  Place(rg_BiaoTiBiaoQian, 254, 31, 356, 32, &rg_BiaoTouKuang);  // 110

  rg_JiZhuMiMaXuanZeKuang.SetText("记住密码");
  Place(rg_JiZhuMiMaXuanZeKuang, 257, 262, 112, 20);  // 111

  rg_ZhuCeLianJie.SetText("注册账号");
  rg_ZhuCeLianJie.SetLinkColors(plat::ui::Rgb(0, 86, 172), plat::ui::Rgb(255, 0, 0));
  Place(rg_ZhuCeLianJie, 484, 154, 72, 24);  // 112
  rg_ZhuCeLianJie.LeftButtonDown.BindMethod<&rg_WoDeZhuChuangKou::rg_DaKaiZhuCe>(this, target_.get());

  rg_SaoMaFenZuKuang.SetText("手机浏览器扫一扫");
  Place(rg_SaoMaFenZuKuang, 580, 135, 140, 176);  // 113

  rg_ErWeiMaKuang.SetImage(brenvo::ResourcePicture(502));
  rg_ErWeiMaKuang.SetMode(plat::ui::PictureBox::kStretch);
  rg_ErWeiMaKuang.SetSunkenBorder(true);
  Place(rg_ErWeiMaKuang, 7, 23, 126, 120, &rg_SaoMaFenZuKuang);  // 114

  rg_SaoMaBiaoQian.SetText("扫码下载配套APP");
  rg_SaoMaBiaoQian.SetAlignment(plat::ui::Label::kCentre);
  rg_SaoMaBiaoQian.SetTextColor(plat::ui::Rgb(255, 0, 0));
  Place(rg_SaoMaBiaoQian, 8, 152, 124, 16, &rg_SaoMaFenZuKuang);  // 115
}

// The updater check comes first. Without Trallo.exe the user sees a warning, and std::_Exit(0)
// ends the process without running exit handlers or static destructors, before any setting is read
// or the pool starts.
int32_t rg_WoDeZhuChuangKou::rg_DengLuChuangJian(plat::Object*) {
  const std::string updater = rg_QuYunXingMuLu() + "Trallo.exe";
  if (UpdaterPresent(updater)) {
    StartUpdater(updater);
  } else {
    plat::ui::rg_DingShiXinXiKuang("缺少必备的更新应用文件,应用将退出。", plat::ui::kMbOk | plat::ui::kMbIconWarning,
                                   brenvo::kReminderCaption);
    std::_Exit(0);
  }

  const std::string conf = rg_PeiZhiWenJianLuJing();
  // Missing keys read as empty. The stored password goes through settings::OpenPassword, the
  // counterpart of the SealPassword used when it is saved.
  rg_ZhangHaoKuang.SetText(rg_DuPeiZhiXiang(conf, "conf", "userid", ""));
  rg_MiMaKuang.SetText(settings::OpenPassword(rg_DuPeiZhiXiang(conf, "conf", "password", "")));
  // The status key defaults to "0", so a file without it leaves the box unchecked; any non-zero
  // leading number checks it.
  rg_JiZhuMiMaZhuangTai.store(plat::ui::ReadLeadingInt(rg_DuPeiZhiXiang(conf, "conf", "status", "0")));
  rg_JiZhuMiMaXuanZeKuang.SetChecked(rg_JiZhuMiMaZhuangTai.load() != 0);

  // The pending text is shown before the pool starts, and rg_JianCeFuWuQi replaces it later.
  rg_DengLuZhuangTaiTiao.rg_ZhiFenQuWenBen(1, "检测服务器状态...");
  rg_XianChengChi.Start();
  return 0;
}

// Type 0 is the only task type rg_JianCeFuWuQi acts on.
int32_t rg_WoDeZhuChuangKou::rg_TiJiaoJianCeRenWu(plat::Object*) {
  rg_ZiDingYiXianChengShuJu task;
  task.rg_RenWuLeiXing = 0;
  rg_XianChengChi.rg_TiJiaoRenWu(task);
  return 0;
}

// Tasks from any sender but this form's pool, null tasks and types other than 0 are ignored. Only
// the transferred flag is tested, so a reply that arrives with an error still shows as connected
// with icon 1; no transfer shows failure with icon 0.
int32_t rg_WoDeZhuChuangKou::rg_JianCeFuWuQi(plat::Object* sender, rg_ZiDingYiXianChengShuJu* task) {
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  rg_ZiDingYiXianChengShuJu record;
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing != 0) return 0;
  if (api::ServerCheck().transferred) {
    rg_DengLuZhuangTaiTiao.rg_ZhiFenQuWenBen(1, "已连接至服务器");
    rg_DengLuZhuangTaiTiao.rg_ZhiFenQuTuBiao(1);
  } else {
    rg_DengLuZhuangTaiTiao.rg_ZhiFenQuWenBen(1, "连接服务器失败");
    rg_DengLuZhuangTaiTiao.rg_ZhiFenQuTuBiao(0);
  }
  return 0;
}

int32_t rg_WoDeZhuChuangKou::rg_TingZhiXianChengChi(plat::Object*) {
  // Serves the worker's status-bar writes while it waits, so a check still
  // waiting for its reply cannot deadlock the close.
  rg_XianChengChi.Stop();
  return 0;
}

// The close button only closes the form, and senders other than the two buttons are ignored. The
// account is checked before the password, so with both empty only the account prompt appears.
int32_t rg_WoDeZhuChuangKou::rg_ChuLiDengLu(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  if (sender != &rg_DengLuAnNiu) return 0;

  const std::string account = rg_ZhangHaoKuang.Text();
  const std::string password = rg_MiMaKuang.Text();
  if (account.empty()) {
    rg_XinXiKuang("请输入账号", plat::ui::kMbOk, "提示");
    return 0;
  }
  if (password.empty()) {
    rg_XinXiKuang("请输入密码", plat::ui::kMbOk, "提示");
    return 0;
  }

  // Remembered (or forgotten) before the request, whatever its result, as one change
  // of the file, so that two clients logging in at once never mix their accounts.
  if (rg_JiZhuMiMaXuanZeKuang.Checked()) {
    // Ticked: saves the account, the sealed password and status "1". Unticked: blanks all three
    // with status "0". Either way the write happens even if the login then fails.
    settings::WriteValues(rg_PeiZhiWenJianLuJing(), "conf",
                          {{"userid", account}, {"password", settings::SealPassword(password)}, {"status", "1"}});
  } else {
    settings::WriteValues(rg_PeiZhiWenJianLuJing(), "conf", {{"userid", ""}, {"password", ""}, {"status", "0"}});
  }

  // On failure the server's message is shown and the typed fields stay as they are.
  const api::Result r = api::Login(account, password);
  if (!r.Ok()) {
    plat::ui::rg_DingShiXinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kReminderCaption);
    return 0;
  }

  // agentid and tempkey come from the reply's top level. The other fields come from the first row
  // only when rows is a non-empty array; otherwise they keep their earlier values.
  rg_DengLuXinXi.agentid = r.reply.Member("agentid").Text();
  rg_DengLuXinXi.userkey = r.reply.Member("tempkey").Text();
  const api::Node rows = r.Rows();
  if (rows.IsArray() && rows.Count() >= 1) {
    const api::Node row = rows.Element(0);
    rg_DengLuXinXi.types = row.Member("types").Text();
    rg_DengLuXinXi.phone = row.Member("phone").Text();
    rg_DengLuXinXi.names = row.Member("names").Text();
    rg_DengLuXinXi.logintime = row.Member("logintime").Text();
    rg_DengLuXinXi.cgint = row.Member("cgint").Text();
  }

  // Without the start-up object the login data is stored but no main window is made.
  rg_QiDongLei* program = rg_QiDongDuiXiang.load();
  if (program == nullptr) return 0;
  // The menu is made through its class record and checked with dynamic_cast; a wrong type is
  // released and the form stays open.
  plat::Object* made = rg_CaiChan_ZhuChuangKouCaiChan::ClassRecord().creator();
  auto* menu = dynamic_cast<rg_CaiChan_ZhuChuangKouCaiChan*>(made);
  if (menu == nullptr) {
    if (made != nullptr) made->Release();
    return 0;
  }
  menu->rg_ShengChengCaiDan();
  // The local menu reference is released in both cases. The login form closes only when creation
  // returns non-zero, so a failure leaves the user on the login form.
  const int created = program->rg_ZhuChuangKou.CreateAsMainWindow(menu);
  menu->Release();
  if (created != 0) Close();
  return 0;
}

// Coordinates and modifiers are unused; the sign-up window opens modally only while the start-up
// object exists.
int32_t rg_WoDeZhuChuangKou::rg_DaKaiZhuCe(plat::Object* sender, int32_t, int32_t, int32_t) {
  if (sender != &rg_ZhuCeLianJie) return 0;
  if (rg_QiDongLei* program = rg_QiDongDuiXiang.load()) program->rg_ShangHuZhuCeChuangKou.ShowModal();
  return 0;
}

int32_t rg_WoDeZhuChuangKou::rg_ZhangHaoZiFu(plat::Object*, int32_t character) {
  // Digits and '-' return 0 and pass; every other character beeps and returns 1.
  if ((character >= '0' && character <= '9') || character == '-') return 0;
  plat::ui::RefusalBeep();
  return 1;
}

int32_t rg_WoDeZhuChuangKou::rg_ZhangHaoShiQuJiaoDian(plat::Object*) {
  const std::string text = rg_ZhangHaoKuang.Text();
  // SetText is called only when the text changes. For example, "0012" becomes "12", "12-34"
  // becomes "12" and "--5" becomes empty.
  const std::string rewritten = rg_ZhangHaoGuiFanWenBen(text);
  if (rewritten != text) rg_ZhangHaoKuang.SetText(rewritten);
  return 0;
}

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong
