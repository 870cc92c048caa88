/*
 * Defines the process-wide values with their start values. ResetGlobalsForTests writes those same
 * start values back, except for the random-seed flag and the start-up object. A global added here
 * needs a matching line in the reset, or its value carries over from one test to the next.
 */
#include "shell/api/globals.h"

const plat::SharedText rg_RuanJianMingCheng{"Quorin呼叫号码分配系统"};
// The reset writes this same literal back, so the two must change together.
plat::SharedText rg_FuWuQiDiZhi{"http://127.0.0.1:12369"};
rg_DengLuXinXiLei rg_DengLuXinXi;
plat::SharedText rg_DangQianRenYuanFenZuID;
plat::SharedText rg_DangQianHaoMaFenLeiID;
plat::SharedText rg_DangQianHaoMaFenLeiMing;
rg_SharedTextList rg_DaoRuHaoMaLieBiao;
plat::SharedText rg_ShangChuanWenJianHao;
plat::SharedText rg_XuanZhongJieDianWenBen;
plat::SharedText rg_XuanDingShengXiaoShiJian;
plat::SharedText rg_XuanZhongJiHuaMing;
rg_XuanZhongRenYuanLei rg_XuanZhongRenYuan;
rg_XuanZhongHaoMaLei rg_XuanZhongHaoMa;
// Both selection ids start at -1, the value the reset restores; the page numbers and page counts
// start at 0.
std::atomic<int32_t> rg_XuanZhongJiHuaID{-1};
std::atomic<int32_t> rg_XuanZhongJieDianShuJu{-1};
std::atomic<int32_t> rg_JiHuaHaoMaYeMa{0};
std::atomic<int32_t> rg_JiHuaHaoMaZongYeShu{0};
rg_ShuaXinBiaoZhi rg_JiHuaXuShuaXin;
std::atomic<int32_t> rg_HaoMaKuYeMa{0};
std::atomic<int32_t> rg_HaoMaKuZongYeShu{0};
rg_ShuaXinBiaoZhi rg_LieBiaoXuShuaXin;
rg_ShuaXinBiaoZhi rg_FenZuXuShuaXin;
std::atomic<int32_t> rg_JiZhuMiMaZhuangTai{0};
std::atomic<int32_t> rg_SuiJiZhongZiBiaoZhi{0};
std::atomic<rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_QiDongLei*> rg_QiDongDuiXiang{nullptr};

namespace brenvo {

void ResetGlobalsForTests() {
  rg_FuWuQiDiZhi = "http://127.0.0.1:12369";
  // The list covers every SharedText field of the session, the picked staff row and the picked
  // number, plus the standalone texts. rg_RuanJianMingCheng is const and stays as it is.
  for (plat::SharedText* t : {&rg_DengLuXinXi.agentid,      &rg_DengLuXinXi.userkey,       &rg_DengLuXinXi.types,
                              &rg_DengLuXinXi.phone,        &rg_DengLuXinXi.names,         &rg_DengLuXinXi.logintime,
                              &rg_DengLuXinXi.cgint,        &rg_DangQianRenYuanFenZuID,    &rg_DangQianHaoMaFenLeiID,
                              &rg_DangQianHaoMaFenLeiMing,  &rg_ShangChuanWenJianHao,      &rg_XuanZhongJieDianWenBen,
                              &rg_XuanDingShengXiaoShiJian, &rg_XuanZhongJiHuaMing,        &rg_XuanZhongRenYuan.uid,
                              &rg_XuanZhongRenYuan.phone,   &rg_XuanZhongRenYuan.password, &rg_XuanZhongRenYuan.names,
                              &rg_XuanZhongRenYuan.idcard,  &rg_XuanZhongHaoMa.bid,        &rg_XuanZhongHaoMa.phone}) {
    *t = "";
  }
  // sex is an atomic rather than a SharedText, so it is reset outside the loop.
  rg_XuanZhongRenYuan.sex = 0;
  // Set swaps in an empty vector under the list's mutex.
  rg_DaoRuHaoMaLieBiao.Set({});
  rg_XuanZhongJiHuaID = -1;
  rg_XuanZhongJieDianShuJu = -1;
  rg_JiHuaHaoMaYeMa = 0;
  rg_JiHuaHaoMaZongYeShu = 0;
  // ResetForTests zeroes both the flag and its generation, whereas Clear zeroes only the flag.
  rg_JiHuaXuShuaXin.ResetForTests();
  rg_HaoMaKuYeMa = 0;
  rg_HaoMaKuZongYeShu = 0;
  rg_LieBiaoXuShuaXin.ResetForTests();
  rg_FenZuXuShuaXin.ResetForTests();
  rg_JiZhuMiMaZhuangTai = 0;
  // The random generator's seeded flag and the start-up object belong to the
  // run, not to a test: left as they are.
}

}  // namespace brenvo
