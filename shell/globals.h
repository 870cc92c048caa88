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
  plat::SharedText agentid;    // merchant id
  plat::SharedText userkey;    // session key (the login reply's tempkey)
  plat::SharedText types;      // "0" super administrator, "1" ordinary administrator
  plat::SharedText phone;
  plat::SharedText names;
  plat::SharedText logintime;
  plat::SharedText cgint;      // "1": the merchant's initial super administrator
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

extern const plat::SharedText rg_RuanJianMingCheng;   // product name
extern plat::SharedText rg_FuWuQiDiZhi;               // API base URL (tests point it elsewhere)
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
extern std::atomic<int32_t> rg_JiHuaXuShuaXin;
extern std::atomic<int32_t> rg_HaoMaKuYeMa;
extern std::atomic<int32_t> rg_HaoMaKuZongYeShu;
extern std::atomic<int32_t> rg_LieBiaoXuShuaXin;
extern std::atomic<int32_t> rg_FenZuXuShuaXin;
extern std::atomic<int32_t> rg_JiZhuMiMaZhuangTai;
extern std::atomic<int32_t> rg_SuiJiZhongZiBiaoZhi;
extern std::atomic<rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_QiDongLei*> rg_QiDongDuiXiang;
