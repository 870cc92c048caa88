/*
 * Provides the form shared by the dialogs that add and edit one staff member. Layout builds the
 * fields, takes its labels from DialogTexts and binds Created to FillOnOpening, which each dialog
 * fills its own way. Confirm checks the fields in order, shows the first refusal and otherwise
 * hands the fields to Send. The add dialog inserts a row under the current group, and the edit
 * dialog updates the row of the chosen uid. Both raise the staff list's refresh flag on success.
 */
#include "staff/staff_dialogs.h"

#include "platform/text/codepage.h"
#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/md5.h"
#include "shell/pictures.h"

namespace rg_com_ZuJianBuJuLei {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

namespace {
constexpr const char kTable[] = "t_agent_userlist";

// The account key: MD5 of the phone's bytes directly followed by the password's.
std::string StaffKey(const std::string& phone, const std::string& password) {
  // For phone 138 and password abc, the digest is taken over the GBK bytes of 138abc, so changing
  // either one changes the key.
  return program::rg_JiSuanMD5(plat::text::ToGbk(phone + password));
}
}  // namespace

// Only digits and '-' pass. An empty text passes too, but the confirm handler refuses an empty
// phone before this check.
bool IsPhoneText(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

void rg_RenYuanDangAnChuangKou::Layout() {
  Created.BindMethod<&rg_RenYuanDangAnChuangKou::rg_TianChong>(this, target_.get());
  const Texts texts = DialogTexts();

  rg_IDBiaoQian.SetText(texts.id_label);
  Place(rg_IDBiaoQian, 79, 14, 196, 28);  // 101
  rg_IDBianJiKuang.SetBackColor(plat::ui::Rgb(236, 236, 236));
  rg_IDBianJiKuang.SetAlignment(plat::ui::EditBox::kCentre);
  rg_IDBianJiKuang.SetReadOnly(true);
  rg_IDBianJiKuang.SetEnabled(false);
  // The ID box is shown but never edited: the add dialog puts the group id in it, and the edit
  // dialog puts the uid.
  Place(rg_IDBianJiKuang, 79, 42, 210, 30);  // 102
  rg_ShouJiHaoBiaoQian.SetText("登录账号/手机号：");
  Place(rg_ShouJiHaoBiaoQian, 79, 82, 196, 28);  // 103
  rg_ShouJiHaoBianJiKuang.SetCueText("请输入手机号");
  rg_ShouJiHaoBianJiKuang.SetMaxLength(11);
  Place(rg_ShouJiHaoBianJiKuang, 79, 110, 210, 30);  // 104
  rg_ShouJiHaoBianJiKuang.CharInput.BindMethod<&rg_RenYuanDangAnChuangKou::rg_ShouJiHaoZiFu>(this, target_.get());
  rg_MiMaBiaoQian.SetText("登录密码：");
  Place(rg_MiMaBiaoQian, 77, 146, 196, 28);  // 105
  rg_MiMaBianJiKuang.SetCueText("输入6-15位的密码");
  rg_MiMaBianJiKuang.SetMaxLength(16);
  rg_MiMaBianJiKuang.SetPasswordMode(true);
  Place(rg_MiMaBianJiKuang, 79, 174, 210, 30);  // 106
  rg_XingMingBiaoQian.SetText("姓 名：");
  Place(rg_XingMingBiaoQian, 77, 210, 196, 28);  // 107
  rg_XingMingBianJiKuang.SetCueText("输入人员姓名");
  rg_XingMingBianJiKuang.SetMaxLength(16);
  Place(rg_XingMingBianJiKuang, 79, 238, 210, 30);  // 108
  rg_ShenFenZhengBiaoQian.SetText("身份证件号码：");
  Place(rg_ShenFenZhengBiaoQian, 77, 278, 196, 28);  // 109
  rg_ShenFenZhengBianJiKuang.SetCueText("输入人员证件号");
  rg_ShenFenZhengBianJiKuang.SetMaxLength(18);
  Place(rg_ShenFenZhengBianJiKuang, 79, 306, 210, 30);  // 110
  rg_XingBieBiaoQian.SetText("性 别：");
  Place(rg_XingBieBiaoQian, 77, 342, 196, 28);  // 111
  // The items sit at index 0 and 1, and the sex sent is the chosen index as text.
  rg_XingBieZuHeKuang.SetItemsText("男\n0\n女\n0");
  rg_XingBieZuHeKuang.SetCueText("请选择性别");
  rg_XingBieZuHeKuang.SetItemHeightExtra(5);
  Place(rg_XingBieZuHeKuang, 79, 372, 210, 30);  // 112

  rg_QueRenAnNiu.SetText(texts.confirm);
  rg_QueRenAnNiu.SetToolTip(texts.confirm_tip);
  plat::ui::SuperButton::Colors confirm =
      brenvo::ButtonColors(plat::ui::Rgb(128, 128, 0), plat::ui::Rgb(128, 160, 128));
  rg_QueRenAnNiu.SetColors(confirm);
  Place(rg_QueRenAnNiu, 67, 410, 80, 36);  // 113
  rg_GuanBiAnNiu.SetText("关 闭");
  rg_GuanBiAnNiu.SetToolTip("关闭本窗口");
  rg_GuanBiAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(96, 96, 96)));
  Place(rg_GuanBiAnNiu, 211, 410, 80, 36);  // 114

  for (plat::ui::SuperButton* b : {&rg_QueRenAnNiu, &rg_GuanBiAnNiu}) {
    b->Clicked.BindMethod<&rg_RenYuanDangAnChuangKou::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_RenYuanDangAnChuangKou::rg_TianChong(plat::Object*) {
  FillOnOpening();
  return 0;
}

int32_t rg_RenYuanDangAnChuangKou::rg_ShouJiHaoZiFu(plat::Object*, int32_t ch) {
  // Characters below 32, such as backspace, pass along with digits and '-'. Returning 1 refuses
  // any other character with a beep. This filter sees only typed characters, so confirm checks the
  // whole text again with IsPhoneText.
  if (ch < 32 || (ch >= '0' && ch <= '9') || ch == '-') return 0;
  plat::ui::RefusalBeep();
  return 1;
}

void rg_RenYuanDangAnChuangKou::Tell(const std::string& text) {
  rg_XinXiKuang(text, plat::ui::kMbOk, brenvo::kTipCaption);
}

int32_t rg_RenYuanDangAnChuangKou::rg_ChuLiAnNiuDanJi(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  if (sender != &rg_QueRenAnNiu) return 0;
  const std::string phone = rg_ShouJiHaoBianJiKuang.Text();
  const std::string password = rg_MiMaBianJiKuang.Text();
  const std::string name = rg_XingMingBianJiKuang.Text();
  const std::string idcard = rg_ShenFenZhengBianJiKuang.Text();
  const int32_t sex = rg_XingBieZuHeKuang.rg_QuXuanZhongXiang();
  // The first failing check wins. A password is asked for only when DialogTexts says so. The sex
  // must be index 0 or 1, since no choice gives -1.
  const char* refusal = phone.empty()                                         ? "请输入手机号"
                        : !IsPhoneText(phone)                                 ? "手机号只能包含数字和“-”"
                        : DialogTexts().password_required && password.empty() ? "请输入密码"
                        : name.empty()                                        ? "请输入人员姓名"
                        : idcard.empty()                                      ? "请输入身份证件号"
                        : (sex != 0 && sex != 1)                              ? "请选择人员的性别"
                                                                              : nullptr;
  if (refusal != nullptr) {
    Tell(refusal);
    return 0;
  }
  Send(phone, password, name, idcard, std::to_string(sex));
  return 0;
}

void rg_ChuangKou_XinZengRenYuan::FillOnOpening() {
  // group_ is kept for the whole showing, so every add from this dialog goes into the group that
  // was current when it opened.
  group_ = rg_DangQianRenYuanFenZuID.Get();
  rg_IDBianJiKuang.SetText(group_);
}

void rg_ChuangKou_XinZengRenYuan::rg_TianJiaRenYuan(const std::string& phone, const std::string& password,
                                                    const std::string& name, const std::string& idcard,
                                                    const std::string& sex) {
  // The values follow the order of the column list below, and the password is stored as typed next
  // to its key.
  const std::string value = api::ValueList(
      {rg_DengLuXinXi.agentid.Get(), group_, phone, password, sex, idcard, name, StaffKey(phone, password)});
  const api::Result r = api::Insert(kTable, "agentid,rtypeid,phone,password,sex,idcard,names,uskey", value);
  Tell(r.Message());
  if (!r.Ok()) return;
  // On success the fields are cleared for the next member, while group_ stays.
  for (plat::ui::EditBox* box :
       {&rg_ShouJiHaoBianJiKuang, &rg_MiMaBianJiKuang, &rg_XingMingBianJiKuang, &rg_ShenFenZhengBianJiKuang}) {
    box->SetText("");
  }
  rg_XingBieZuHeKuang.rg_ZhiXuanZhongXiang(-1);
  rg_LieBiaoXuShuaXin.Set();
}

void rg_ChuangKou_XiuGaiRenYuan::FillOnOpening() {
  // The password box opens empty: the list never holds a password.
  uid_ = rg_XuanZhongRenYuan.uid.Get();
  phone_ = rg_XuanZhongRenYuan.phone.Get();
  rg_IDBianJiKuang.SetText(uid_);
  rg_ShouJiHaoBianJiKuang.SetText(phone_);
  rg_MiMaBianJiKuang.SetText("");
  rg_XingMingBianJiKuang.SetText(rg_XuanZhongRenYuan.names.Get());
  rg_ShenFenZhengBianJiKuang.SetText(rg_XuanZhongRenYuan.idcard.Get());
  // A stored sex of 0 selects index 0; any other value selects index 1.
  rg_XingBieZuHeKuang.rg_ZhiXuanZhongXiang(rg_XuanZhongRenYuan.sex.load() == 0 ? 0 : 1);
}

void rg_ChuangKou_XiuGaiRenYuan::Send(const std::string& phone, const std::string& password, const std::string& name,
                                      const std::string& idcard, const std::string& sex) {
  // The key is made of phone and password: a new phone needs the password to go with it.
  if (password.empty() && phone != phone_) {
    Tell("修改手机号时请同时输入登录密码");
    return;
  }
  // An unchanged phone may go with an empty password.
  rg_XiuGaiRenYuanDangAn(uid_, phone, password, name, idcard, sex);
}

void rg_ChuangKou_XiuGaiRenYuan::rg_XiuGaiRenYuanDangAn(const std::string& uid, const std::string& phone,
                                                        const std::string& password, const std::string& name,
                                                        const std::string& idcard, const std::string& sex) {
  // An empty password keeps the stored one (and with it the stored key).
  std::string value = api::Equals("phone", phone) + "," + api::Equals("password", password) + "," +
                      api::Equals("sex", sex) + "," + api::Equals("idcard", idcard) + "," + api::Equals("names", name);
  // uskey is rewritten only when a password is given, from the phone being saved and that
  // password.
  if (!password.empty()) value += "," + api::Equals("uskey", StaffKey(phone, password));
  // The merchant condition limits the update to the merchant's rows with this uid.
  const std::string condition = api::Equals("uid", uid) + " and  " + api::MerchantCondition();
  const api::Result r = api::Update(kTable, value, condition);
  Tell(r.Message());
  if (!r.Ok()) return;
  rg_LieBiaoXuShuaXin.Set();
  // The saved phone is the one a later edit without a password must keep.
  if (uid == uid_) phone_ = phone;
}

}  // namespace rg_com_ZuJianBuJuLei
