/*
 * Defines the process-wide values declared in globals.h and gives each its starting value.
 * Selection ids start at -1, meaning nothing is selected. Page numbers, page counts, refresh flags
 * and the seed flag start at 0. The start-up object pointer stays null until it is set.
 */
#include "shell/globals.h"

const plat::SharedText rg_RuanJianMingCheng{"Quorin呼叫号码分配系统"};
// Not const, unlike the product name, so the base URL can be replaced at run time.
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
std::atomic<int32_t> rg_XuanZhongJiHuaID{-1};
std::atomic<int32_t> rg_XuanZhongJieDianShuJu{-1};
std::atomic<int32_t> rg_JiHuaHaoMaYeMa{0};
std::atomic<int32_t> rg_JiHuaHaoMaZongYeShu{0};
std::atomic<int32_t> rg_JiHuaXuShuaXin{0};
std::atomic<int32_t> rg_HaoMaKuYeMa{0};
std::atomic<int32_t> rg_HaoMaKuZongYeShu{0};
std::atomic<int32_t> rg_LieBiaoXuShuaXin{0};
std::atomic<int32_t> rg_FenZuXuShuaXin{0};
std::atomic<int32_t> rg_JiZhuMiMaZhuangTai{0};
// 0 until SeedRandomOnce first seeds rand(); it is never cleared again, so later draws do not
// reseed.
std::atomic<int32_t> rg_SuiJiZhongZiBiaoZhi{0};
std::atomic<rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_QiDongLei*> rg_QiDongDuiXiang{nullptr};
