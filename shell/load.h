#pragma once
// Background loads of a window: fetch on the window's pool, fill on the UI
// thread, and only the newest load of each list in the current showing fills.
//
//   // members, the tracker before the pool so it outlives the pool's stop:
//   brenvo::Loads loads_{*this};
//   rg_VelkanXianChengChi rg_XianChengChi;
//
//   Created:     loads_.NewShowing(); pool.Start(); Reload();
//   Destroying:  loads_.NewShowing();
//   destructor:  loads_.NewShowing();
//   Reload():    Task t; t.rg_RenWuLeiXing = 0; loads_.Submit(rg_XianChengChi, t, kGroupList);
//   handler (worker), for kind 0:
//       const api::Result r = api::Query(...);          // fetch
//       std::vector<Row> rows = ...;                     // read the reply here
//       loads_.Fill(*task, [&] { /* write the controls */ });
//
// A load is dropped when its window's native window has gone, when the window
// was shown again since, or when a newer load of the same list was submitted:
// the fill does not run at all. Lists are small indices chosen by the window.
// The tag rides in the task record's load_tag, outside the fields a window's
// handler reads.

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "shell/pool.h"

namespace brenvo {

class Loads {
 public:
  static constexpr int kMaxLists = 8;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;
  using Pool = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi;

  // window: the form or page whose controls the fills write.
  explicit Loads(const plat::ui::Control& window) : window_(window) {}
  Loads(const Loads&) = delete;
  Loads& operator=(const Loads&) = delete;

  // Every load submitted so far is dropped. Call at Created, at Destroying and
  // in the window's destructor.
  void NewShowing() {
    const uint64_t serial = next_.fetch_add(1, std::memory_order_acq_rel) + 1;
    for (auto& latest : latest_) latest.store(serial, std::memory_order_release);
  }

  // Tags task as the newest load of list (0 .. kMaxLists-1) and submits it.
  // The pool's answer: 1 taken, 0 refused.
  int32_t Submit(Pool& pool, Task& task, int list) {
    if (list < 0 || list >= kMaxLists) return 0;
    const uint64_t serial = next_.fetch_add(1, std::memory_order_acq_rel) + 1;
    latest_[static_cast<size_t>(list)].store(serial, std::memory_order_release);
    task.load_tag = {list, serial};
    return pool.rg_TiJiaoRenWu(task);
  }

  // True while tag names the newest load of its list (any thread).
  bool IsCurrent(const rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::LoadTag& tag) const {
    if (tag.list < 0 || tag.list >= kMaxLists) return false;
    return latest_[static_cast<size_t>(tag.list)].load(std::memory_order_acquire) == tag.serial;
  }

  // From the worker running task: runs fill on the UI thread when the load is
  // still current there and the window still has its native window; waits for
  // it. True when fill ran.
  template <class F>
  bool Fill(const Task& task, F&& fill) const {
    const auto tag = task.load_tag;
    bool ran = false;
    plat::ui::InvokeOnUi([&] {
      if (!IsCurrent(tag) || !window_.HasNative()) return;
      std::forward<F>(fill)();
      ran = true;
    });
    return ran;
  }

 private:
  const plat::ui::Control& window_;
  std::atomic<uint64_t> next_{0};
  std::array<std::atomic<uint64_t>, kMaxLists> latest_{};
};

}  // namespace brenvo
