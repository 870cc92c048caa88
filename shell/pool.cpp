/*
 * Moves tasks from a window to the native worker pool. Submitting tags the record with its pool
 * and queues a clone, and the worker entry raises that pool's task event before releasing the
 * clone.
 */
#include "shell/pool.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

namespace {
void RunTask(void* arg) { rg_VelkanXianChengChi::rg_XianChengRenWuRuKou(static_cast<rg_ZiDingYiXianChengShuJu*>(arg)); }
void DropTask(void* arg) { static_cast<rg_ZiDingYiXianChengShuJu*>(arg)->Release(); }
}  // namespace

int32_t rg_VelkanXianChengChi::rg_TiJiaoRenWu(rg_ZiDingYiXianChengShuJu& task) {
  task.SetSubmittingPool(this);
  // The worker receives the clone, not task, so the caller may change or reuse its record right
  // after submitting.
  plat::Object* cloned = task.Clone();
  auto* copy = dynamic_cast<rg_ZiDingYiXianChengShuJu*>(cloned);
  if (copy == nullptr) {
    if (cloned != nullptr) cloned->Release();
    return 0;
  }
  plat::pool::ThreadPool* pool = native();
  if (pool == nullptr || !pool->Submit(&RunTask, copy, &DropTask)) {
    copy->Release();
    return 0;
  }
  return 1;
}

int32_t rg_VelkanXianChengChi::rg_XianChengRenWuRuKou(rg_ZiDingYiXianChengShuJu* task) {
  if (task == nullptr) return 0;
  if (rg_VelkanXianChengChi* pool = task->SubmittingPool()) pool->rg_RenWuShiJian.Raise(pool, task);
  task->Release();
  return 0;
}

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong
