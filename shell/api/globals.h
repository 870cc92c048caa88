#pragma once
// Process-wide values. Integers are atomics and texts are SharedText, so a worker
// building a request never reads a text that the UI thread is replacing.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/text/shared_text.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {
class rg_QiDongLei;
}

// The operator's session, written together by each successful login.
struct rg_DengLuXinXiLei {
  plat::SharedText agentid;  // merchant id
  plat::SharedText userkey;  // session key (the login reply's tempkey)
  plat::SharedText types;    // "0" super administrator, "1" ordinary administrator
  plat::SharedText phone;
  plat::SharedText names;
  plat::SharedText logintime;
  plat::SharedText cgint;  // "1": the merchant's initial super administrator
};

// The staff row picked in the staff list, read by its dialogs.
struct rg_XuanZhongRenYuanLei {
  plat::SharedText uid;
  plat::SharedText phone;
  plat::SharedText password;
  plat::SharedText names;
  plat::SharedText idcard;
  std::atomic<int32_t> sex{0};  // 0 = "男"
};

struct rg_XuanZhongHaoMaLei {
  plat::SharedText bid;
  plat::SharedText phone;
};

// A list of texts shared between the UI thread and a worker.
class rg_SharedTextList {
 public:
  std::vector<std::string> Get() const {
    std::lock_guard lock(mutex_);
    return items_;
  }
  void Set(std::vector<std::string> v) {
    std::lock_guard lock(mutex_);
    items_.swap(v);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> items_;
};

// A page refresh flag: 0 or 1, set by a dialog that changed server data and
// taken by the page check that reloads for it. Each setting also starts a new
// generation, so a second reader (the number page reads the staff list's flag)
// can reload once per change without clearing the flag for its owner.
class rg_ShuaXinBiaoZhi {
 public:
  void Set() {
    generation_.fetch_add(1, std::memory_order_acq_rel);
    value_.store(1, std::memory_order_release);
  }
  void Clear() { value_.store(0, std::memory_order_release); }
  // Clears the flag; true when it was set.
  bool Take() { return value_.exchange(0, std::memory_order_acq_rel) == 1; }
  bool IsSet() const { return value_.load(std::memory_order_acquire) == 1; }
  int32_t load() const { return value_.load(std::memory_order_acquire); }
  uint32_t Generation() const { return generation_.load(std::memory_order_acquire); }
  // Back to the state at process start (tests).
  void ResetForTests() {
    value_.store(0);
    generation_.store(0);
  }

 private:
  std::atomic<int32_t> value_{0};
  std::atomic<uint32_t> generation_{0};
};

extern const plat::SharedText rg_RuanJianMingCheng;  // product name
extern plat::SharedText rg_FuWuQiDiZhi;              // API base URL (tests point it elsewhere)
extern rg_DengLuXinXiLei rg_DengLuXinXi;
extern plat::SharedText rg_DangQianRenYuanFenZuID;
extern plat::SharedText rg_DangQianHaoMaFenLeiID;
extern plat::SharedText rg_DangQianHaoMaFenLeiMing;
extern rg_SharedTextList rg_DaoRuHaoMaLieBiao;
extern plat::SharedText rg_ShangChuanWenJianHao;
extern plat::SharedText rg_XuanZhongJieDianWenBen;
extern plat::SharedText rg_XuanDingShengXiaoShiJian;
extern plat::SharedText rg_XuanZhongJiHuaMing;
extern rg_XuanZhongRenYuanLei rg_XuanZhongRenYuan;
extern rg_XuanZhongHaoMaLei rg_XuanZhongHaoMa;
extern std::atomic<int32_t> rg_XuanZhongJiHuaID;
extern std::atomic<int32_t> rg_XuanZhongJieDianShuJu;
extern std::atomic<int32_t> rg_JiHuaHaoMaYeMa;
extern std::atomic<int32_t> rg_JiHuaHaoMaZongYeShu;
extern rg_ShuaXinBiaoZhi rg_JiHuaXuShuaXin;
extern std::atomic<int32_t> rg_HaoMaKuYeMa;
extern std::atomic<int32_t> rg_HaoMaKuZongYeShu;
extern rg_ShuaXinBiaoZhi rg_LieBiaoXuShuaXin;
extern rg_ShuaXinBiaoZhi rg_FenZuXuShuaXin;
extern std::atomic<int32_t> rg_JiZhuMiMaZhuangTai;
extern std::atomic<int32_t> rg_SuiJiZhongZiBiaoZhi;
extern std::atomic<rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_QiDongLei*> rg_QiDongDuiXiang;

namespace brenvo {
// Puts every process global above back to its value at process start, the API
// base URL included (tests).
void ResetGlobalsForTests();
}  // namespace brenvo
