#include "shell/about_window.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "shell/api/globals.h"
#include "shell/main_window_link.h"
#include "shell/pictures.h"

namespace rg_com_JiTaChuangKou {

// Paragraphs are separated by \r\n pairs, and blank lines by two of them. The text goes into the
// multi-line, read-only rg_JieShaoKuang.
const char kAboutIntroduction[] =
    "Quorin呼叫号码分配系统是为电话营销商户打造的号码分配工具。\r\n"
    "\r\n"
    "商户的操作员在电脑端管理呼叫人员与人员分组，把客户号码从表格导入号码库并分类存放，"
    "建立呼叫任务计划，再把号码按数量派发给计划中的每一位呼叫人员；"
    "人员在手机应用上领取号码、拨打并回报每个号码的呼叫状态，"
    "电脑端随时查看计划进度并生成统计报表。\r\n"
    "\r\n"
    "请使用正版软件：正版软件能得到及时的更新与完整的数据安全保障。\r\n"
    "\r\n"
    "联系我们：使用中遇到任何问题或建议，请通过下方官网页面留言，开发组会尽快答复。";
const char kAboutCopyright[] = "© 2026 Brenvo 开发组  保留所有权利";
const char kAboutLinkText[] = "访问官网，了解更多产品信息";
// Serves as both the link's tooltip and the address rg_DaKaiGuanWang opens, so changing it here
// changes both.
const char kAboutLinkTarget[] = "https://brenvo.example/";

rg_ChuangKou_GuanYu::rg_ChuangKou_GuanYu() { SetTitle("关于程序"); }

void rg_ChuangKou_GuanYu::Layout() {
  // Bound before any control is placed, so the title label's text comes only from
  // rg_GuanYuChuangJian, not from Layout.
  Created.BindMethod<&rg_ChuangKou_GuanYu::rg_GuanYuChuangJian>(this, target_.get());

  rg_BiaoTiBiaoQian.SetFont("微软雅黑, 15, 0, 0, 0, 0, 0");
  Place(rg_BiaoTiBiaoQian, 99, 24, 360, 31);  // 101

  rg_JieShaoKuang.SetMultiLine(true);
  rg_JieShaoKuang.SetReadOnly(true);
  rg_JieShaoKuang.SetAlignment(plat::ui::EditBox::kLeft);
  rg_JieShaoKuang.SetFaceBackground(true);
  rg_JieShaoKuang.SetText(kAboutIntroduction);
  Place(rg_JieShaoKuang, 17, 76, 532, 188);  // 102

  rg_BanQuanKuang.SetLineStyle(3);
  Place(rg_BanQuanKuang, 17, 268, 532, 56);  // 103

  rg_BanQuanBiaoQian.SetText(kAboutCopyright);
  // The last argument makes rg_BanQuanKuang the parent, so 14,8 is measured from the frame's
  // corner, not the form's. The link below is placed the same way.
  Place(rg_BanQuanBiaoQian, 14, 8, 384, 20, &rg_BanQuanKuang);  // 104

  rg_GuanWangLianJie.SetText(kAboutLinkText);
  rg_GuanWangLianJie.SetToolTip(kAboutLinkTarget);
  Place(rg_GuanWangLianJie, 4, 29, 248, 20, &rg_BanQuanKuang);  // 105
  rg_GuanWangLianJie.Clicked.BindMethod<&rg_ChuangKou_GuanYu::rg_DaKaiGuanWang>(this, target_.get());

  rg_GuanBiAnNiu.SetText("关 闭(C)");
  Place(rg_GuanBiAnNiu, 459, 332, 88, 32);  // 106
  rg_GuanBiAnNiu.Clicked.BindMethod<&rg_ChuangKou_GuanYu::rg_GuanYuGuanBi>(this, target_.get());

  rg_TuBiaoAnNiu.SetStyle(0);
  // Only the first of the three images is set; the other two are empty Images.
  rg_TuBiaoAnNiu.SetImages(brenvo::ResourcePicture(503), plat::ui::Image{}, plat::ui::Image{});
  Place(rg_TuBiaoAnNiu, 36, 8, 60, 60);  // 107
}

int32_t rg_ChuangKou_GuanYu::rg_GuanYuChuangJian(plat::Object*) {
  // When there is no main window link, the title label keeps the empty text Layout left it and no
  // error is shown.
  if (brenvo::MainWindowLink* link = brenvo::GetMainWindowLink()) rg_BiaoTiBiaoQian.SetText(link->Caption());
  return 0;
}

int32_t rg_ChuangKou_GuanYu::rg_GuanYuGuanBi(plat::Object* sender) {
  // HasNative guards Close, so a click that arrives when no native window exists does nothing.
  if (sender == &rg_GuanBiAnNiu && HasNative()) Close();
  return 0;
}

int32_t rg_ChuangKou_GuanYu::rg_DaKaiGuanWang(plat::Object* sender) {
  // The target is plain ASCII, so fromUtf8 reads it byte for byte.
  if (sender == &rg_GuanWangLianJie) QDesktopServices::openUrl(QUrl(QString::fromUtf8(kAboutLinkTarget)));
  return 0;
}

}  // namespace rg_com_JiTaChuangKou
