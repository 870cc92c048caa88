#pragma once
// Routines the staff page, the number page and the task-plan page share: starting
// the page's pool when it is created, fitting it and reloading its left tree when it
// is shown, the tree reload task, the focus check that reloads the tree after a
// dialog changed it, and the staff head-count of one group.
//
// A page served here derives from ReloadingPage and gives its pool, its load
// tracker and itself; its task handler treats kind 0 (load list kTreeList) as
// the reload of its left tree.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/window.h"
#include "shell/api/globals.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

class ReloadingPage {
 public:
  // The load list of the left tree; other lists of a page use other numbers.
  static constexpr int kTreeList = 0;

  virtual rg_VelkanXianChengChi& PagePool() = 0;
  virtual brenvo::Loads& PageLoads() = 0;
  virtual plat::ui::Page& PageControl() = 0;

 protected:
  ~ReloadingPage() = default;
};

// Submits a task of kind 0 (the left tree) as the newest load of kTreeList.
// 1 when the pool took it, 0 when it refused.
int32_t rg_ShuaXinFenZuLieBiao(ReloadingPage& page);
// Created: drops the loads of an earlier showing and starts the pool (a pool
// that runs stays as it is). Result 0.
int32_t rg_QiDongXianChengChi(ReloadingPage& page);
// Shown: fits the page to the main window's content frame and reloads its tree.
// Result 0.
int32_t rg_YeMianChuShiHua(ReloadingPage& page);

// The focus check of a page's tree: when flag is set, clears it and reloads the
// tree; a reload the pool refuses sets the flag again for the next check. True
// when the flag was set.
bool ReloadTreeIfFlagged(ReloadingPage& page, rg_ShuaXinBiaoZhi& flag);

// The number of staff of group hid as the server counts it, as text; empty when
// the request failed. Runs on the calling thread and waits for the reply.
std::string rg_HuoQuFenZuRenShu(std::string_view hid);

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong
