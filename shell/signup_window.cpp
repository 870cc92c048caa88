/*
 * Validates and submits a new-merchant sign-up taken from the window's six edit boxes. Layout
 * places each label and box, caps both phone boxes at 11 characters and the password at 20, and
 * sends Clicked from both buttons to one handler, which tells them apart by sender. The register
 * button passes the six texts to rg_ShangHuZhuCe. It runs rg_ZhuCeJianCha first and, when a check
 * fails, only shows that message and sends nothing. Otherwise it calls api::SignUp and shows the
 * reply's message.
 */
#include "shell/signup_window.h"

#include <QString>

#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/pictures.h"

namespace rg_com_JiTaChuangKou {

namespace {

constexpr const char kCaption[] = "信息:";

// Decodes the UTF-8 bytes and counts UTF-16 code units, so a two-character Chinese name of 6 bytes
// counts as 2, and a character outside the BMP counts as 2.
qsizetype Utf16Length(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())).size(); }

}  // namespace

std::string rg_ZhuCeJianCha(const std::string& name, const std::string& address, const std::string& tel,
                            const std::string& credit, const std::string& phone, const std::string& password) {
  // The checks run in this order and the first failure wins. Only minimum lengths are tested here;
  // the maxima come from SetMaxLength in Layout. For example, a tel of 10 digits stops at the
  // third check even when later fields are empty. The content is not checked, so a password of six
  // letters passes.
  if (Utf16Length(name) < 2) return "请输入商户名称";
  if (Utf16Length(address) < 2) return "请输入商户经营地址";
  if (Utf16Length(tel) < 11) return "请输入11位手机号";
  if (Utf16Length(credit) < 18) return "请输入身份证号码或则企业信用编码";
  if (Utf16Length(phone) < 11) return "请输入登录用的11位手机号";
  if (Utf16Length(password) < 6) return "请输入6-20位数字登陆密码";
  // An empty result means every check passed, which is what rg_ShangHuZhuCe tests for.
  return std::string();
}

rg_ChuangKou_ShangHuXinZhuCe::rg_ChuangKou_ShangHuXinZhuCe() { SetTitle("新商户注册"); }

void rg_ChuangKou_ShangHuXinZhuCe::Layout() {
  rg_MingChengBiaoQian.SetText("商户名称/公司名 ：");
  Place(rg_MingChengBiaoQian, 75, 24, 128, 24);  // 101
  rg_MingChengKuang.SetCueText("个人或公司名称");
  Place(rg_MingChengKuang, 75, 52, 250, 32);  // 102

  rg_DiZhiBiaoQian.SetText("商户/公司地址 ：");
  Place(rg_DiZhiBiaoQian, 75, 92, 128, 24);  // 103
  rg_DiZhiKuang.SetCueText("个人或企业经营地址");
  Place(rg_DiZhiKuang, 75, 120, 250, 32);  // 104

  rg_DianHuaBiaoQian.SetText("负责人联系电话 ：");
  Place(rg_DianHuaBiaoQian, 75, 159, 128, 24);  // 105
  rg_DianHuaKuang.SetMaxLength(11);
  rg_DianHuaKuang.SetCueText("负责人11位手机号码");
  Place(rg_DianHuaKuang, 75, 187, 250, 32);  // 106

  rg_XinYongBiaoQian.SetText("商户身份证号码/企业唯一信用ID ：");
  Place(rg_XinYongBiaoQian, 75, 227, 200, 24);  // 107
  rg_XinYongKuang.SetCueText("身份证号码或公司信用编码");
  Place(rg_XinYongKuang, 75, 255, 250, 32);  // 108

  rg_DengLuZhangHaoBiaoQian.SetText("商户登录账号/手机号：");
  Place(rg_DengLuZhangHaoBiaoQian, 79, 300, 200, 24);  // 109
  rg_DengLuZhangHaoKuang.SetMaxLength(11);
  rg_DengLuZhangHaoKuang.SetCueText("建议使用11位手机号");
  Place(rg_DengLuZhangHaoKuang, 79, 328, 250, 32);  // 110

  rg_DengLuMiMaKuang.SetMaxLength(20);
  rg_DengLuMiMaKuang.SetPasswordMode(true);
  rg_DengLuMiMaKuang.SetCueText("输入6-20位数字密码");
  Place(rg_DengLuMiMaKuang, 79, 396, 250, 32);  // 111
  rg_DengLuMiMaBiaoQian.SetText("商户登录密码：");
  Place(rg_DengLuMiMaBiaoQian, 79, 368, 200, 24);  // 112

  rg_ZhuCeAnNiu.SetText("立即注册");
  rg_ZhuCeAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(0, 136, 255), plat::ui::Rgb(0, 96, 192)));
  Place(rg_ZhuCeAnNiu, 72, 457, 104, 32);  // 113
  // Both buttons bind this same method, so its sender comparison is the only thing that separates
  // close from register.
  rg_ZhuCeAnNiu.Clicked.BindMethod<&rg_ChuangKou_ShangHuXinZhuCe::rg_ChuLiAnNiuDanJi>(this, target_.get());

  rg_GuanBiAnNiu.SetText("关 闭(C)");
  rg_GuanBiAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(192, 192, 192)));
  Place(rg_GuanBiAnNiu, 213, 457, 104, 32);  // 114
  rg_GuanBiAnNiu.Clicked.BindMethod<&rg_ChuangKou_ShangHuXinZhuCe::rg_ChuLiAnNiuDanJi>(this, target_.get());
}

int32_t rg_ChuangKou_ShangHuXinZhuCe::rg_ChuLiAnNiuDanJi(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu) {
    Close();
  } else if (sender == &rg_ZhuCeAnNiu) {
    rg_ShangHuZhuCe(rg_MingChengKuang.Text(), rg_DiZhiKuang.Text(), rg_DianHuaKuang.Text(), rg_XinYongKuang.Text(),
                    rg_DengLuZhangHaoKuang.Text(), rg_DengLuMiMaKuang.Text());
  }
  return 0;
}

void rg_ChuangKou_ShangHuXinZhuCe::rg_ShangHuZhuCe(const std::string& name, const std::string& address,
                                                   const std::string& tel, const std::string& credit,
                                                   const std::string& phone, const std::string& password) {
  const std::string refusal = rg_ZhuCeJianCha(name, address, tel, credit, phone, password);
  if (!refusal.empty()) {
    rg_XinXiKuang(refusal, plat::ui::kMbOk, kCaption);
    return;
  }
  const api::Result r = api::SignUp(name, address, tel, credit, phone, password);
  // The server's message is shown whether the sign-up succeeded or not.
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, kCaption);
  // The boxes are cleared only on success; after a refusal the typed values stay to be corrected.
  if (r.Ok()) {
    for (plat::ui::EditBox* box : {&rg_MingChengKuang, &rg_DiZhiKuang, &rg_DianHuaKuang, &rg_XinYongKuang,
                                   &rg_DengLuZhangHaoKuang, &rg_DengLuMiMaKuang}) {
      box->SetText("");
    }
  }
}

}  // namespace rg_com_JiTaChuangKou
