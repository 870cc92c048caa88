/*
 * Drives the shared page routines through a page's ReloadingPage interface. Creation resets the
 * load tracker and starts the pool, showing fits the page and submits the tree reload, and the
 * focus check reuses that same submit.
 */
#include "shell/page_routines.h"

#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/main_window_link.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

int32_t rg_ShuaXinFenZuLieBiao(ReloadingPage& page) {
  rg_ZiDingYiXianChengShuJu task;
  task.rg_RenWuLeiXing = 0;
  return page.PageLoads().Submit(page.PagePool(), task, ReloadingPage::kTreeList);
}

int32_t rg_QiDongXianChengChi(ReloadingPage& page) {
  page.PageLoads().NewShowing();
  page.PagePool().Start();
  return 0;
}

int32_t rg_YeMianChuShiHua(ReloadingPage& page) {
  brenvo::FitPageToContentFrame(page.PageControl());
  rg_ShuaXinFenZuLieBiao(page);
  return 0;
}

bool ReloadTreeIfFlagged(ReloadingPage& page, rg_ShuaXinBiaoZhi& flag) {
  if (!flag.Take()) return false;
  // Take has already cleared the flag, and a result of 0 means the pool refused, so the flag is
  // set again for the next check to retry.
  if (rg_ShuaXinFenZuLieBiao(page) == 0) flag.Set();
  return true;
}

std::string rg_HuoQuFenZuRenShu(std::string_view hid) {
  const std::string condition = api::MerchantCondition() + "  and " + api::Equals("rtypeid", hid);
  return api::CountText(api::Query("t_agent_userlist", "COUNT(*)", condition));
}

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong
