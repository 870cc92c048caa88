#pragma once
// The task record a window hands to its worker pool, and the pool object every
// window that loads data owns.
//
// Submitting clones the record; a worker later raises the pool's task event with
// that private copy and releases it afterwards. The handler runs on the worker
// and is never called once its window's target holder has been cut.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/object/event.h"
#include "platform/object/object.h"
#include "platform/pool/pool_object.h"

namespace brenvo {
class JobRun;
}

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

class rg_VelkanXianChengChi;

// Which load a task belongs to (see shell/load.h). Travels with the task's
// copies; not one of the record's members, so Equals and the member streams
// ignore it.
struct LoadTag {
  int32_t list = -1;  // -1: not a tagged load
  uint64_t serial = 0;
};

class rg_ZiDingYiXianChengShuJu : public plat::Generated<rg_ZiDingYiXianChengShuJu, plat::Object> {
 public:
  static constexpr const char kClassName[] = "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu";

  int32_t rg_RenWuLeiXing = 0;      // kind: selects the operation in the window's handler
  std::vector<uint8_t> rg_ZiJieJi;  // byte buffer
  int32_t rg_ZhengShu1 = 0;         // an id (staff group, number category or staff member)
  int32_t rg_ZhengShu2 = 0;         // a 0-based page number
  std::string rg_WenBen1;
  std::string rg_WenBen2;  // a plan id as text
  int32_t rg_ZhengShu3 = 0;
  std::string rg_WenBen3;  // report template name
  std::string rg_WenBen4;  // report start date
  std::string rg_WenBen5;  // report end date

  // The submitting pool lives in the header's reference word: copied by Clone,
  // compared by Equals, never read or written by the member visitors.
  rg_VelkanXianChengChi* SubmittingPool() const { return static_cast<rg_VelkanXianChengChi*>(header_ref); }
  void SetSubmittingPool(rg_VelkanXianChengChi* pool) { header_ref = pool; }

  LoadTag load_tag;
  // The long run the task carries (see shell/job.h); like the load tag, no member.
  std::shared_ptr<brenvo::JobRun> job_run;

  // The generated copy plus the load tag and the run (Clone, AssignFrom and Reset use it).
  void CopyMembers(const rg_ZiDingYiXianChengShuJu& source) {
    Generated::CopyMembers(source);
    load_tag = source.load_tag;
    job_run = source.job_run;
  }

  BRENVO_MEMBERS(rg_RenWuLeiXing, rg_ZiJieJi, rg_ZhengShu1, rg_ZhengShu2, rg_WenBen1, rg_WenBen2, rg_ZhengShu3,
                 rg_WenBen3, rg_WenBen4, rg_WenBen5)
};

class rg_VelkanXianChengChi : public plat::Generated<rg_VelkanXianChengChi, plat::pool::PoolObject> {
 public:
  static constexpr const char kClassName[] = "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi";

  // handler(target window, sender = this pool, user data, task copy); runs on a
  // worker; the result is ignored.
  using TaskEvent = plat::Event<int32_t, rg_ZiDingYiXianChengShuJu*>;

  rg_VelkanXianChengChi() = default;
  // Stops the native pool with wait when this is its last reference.
  ~rg_VelkanXianChengChi() override { DropNativePool(); }

  // Not copied with the pool: a copy shares the native pool but has no handler.
  TaskEvent rg_RenWuShiJian;

  // Marks the task as submitted by this pool and queues a copy of it. 1 when
  // the pool took the copy, 0 when it refused it (not started) or no copy could
  // be made; the copy is then released here.
  int32_t rg_TiJiaoRenWu(rg_ZiDingYiXianChengShuJu& task);

  // Runs one task copy on a worker: raises the submitting pool's task event and
  // releases the copy in every case.
  static int32_t rg_XianChengRenWuRuKou(rg_ZiDingYiXianChengShuJu* task);

  BRENVO_MEMBERS()
};

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong
