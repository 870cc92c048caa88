#pragma once
// The statistics window's report data: the requests that gather plan progress
// for a date range and the report data text they make. Qt-free.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rg_com_ShuJuTongJi {

// Report kinds, by a marker inside the template's file name (plans first).
enum class rg_BaoBiaoZhongLei { kNone, kJiHua, kFenZu };
inline constexpr const char kJiHuaBiaoJi[] = "任务计划完成进度统计表";  // plan completion report
inline constexpr const char kFenZuBiaoJi[] = "人员分组完成进度统计表";  // staff-group completion report
rg_BaoBiaoZhongLei rg_BaoBiaoLeiXing(std::string_view template_name);

// The request date text of a "yyyy-MM-dd" date: the date followed by one blank.
std::string rg_QingQiuRiQiWenBen(std::string_view yyyy_mm_dd);

// Leading blanks, an optional sign and the decimal digits up to the first other
// character; 0 without a digit (saturating at the 64-bit limits).
int64_t rg_WenBenDaoZhengShu(std::string_view text);

// The completion rate text of two count texts: "100" when the total is 0 or
// less (or no number), otherwise done / total x 100 written like "%.15G" in the
// C locale, and "0" for a rate within a millionth of zero.
std::string rg_WanChengLvWenBen(std::string_view total, std::string_view done);

// Posts one request body and returns the reply text (rg_FaSongQingQiu).
using rg_FaSongHanShu = std::function<std::string(const std::string& body)>;

struct rg_BaoBiaoShuJuJieGuo {
  rg_BaoBiaoZhongLei kind = rg_BaoBiaoZhongLei::kNone;
  bool ok = true;        // false: a request failed and the gathering stopped
  std::string text;      // the report data text (empty for no kind and kind B without rows)
  std::string message;   // why it stopped: "<step>失败：<reason>"
  int32_t requests = 0;  // requests posted
  int32_t rows = 0;      // report rows made
};

// Gathers the report data for the template name and the two request date texts
// (each "yyyy-MM-dd "), posting every request in turn through post. The first
// reply that is empty or whose code is not "0" stops it.
// The posts go through post (rg_FaSongQingQiu in the first form); every reply is
// read with api::ReadResult, as api::Query does.
rg_BaoBiaoShuJuJieGuo rg_ShengChengBaoBiaoWenBen(std::string_view template_name, std::string_view start,
                                                 std::string_view end);
rg_BaoBiaoShuJuJieGuo rg_ShengChengBaoBiaoWenBen(std::string_view template_name, std::string_view start,
                                                 std::string_view end, const rg_FaSongHanShu& post);

// The count of numbers of plan kid dispatched to staff member uid (mode 0 all,
// 1 called (status "1"), 2 not called (status "0")): the condition of its count query.
std::string rg_HuoQuJiHuaHaoMaTiaoJian(std::string_view uid, std::string_view kid, int32_t mode);

// Why a query stopped when the server refused without a msg (no reply at all
// reads as api::kNoConnection).
inline constexpr const char kHuiFuCuoWu[] = "服务器的回复无法识别";

}  // namespace rg_com_ShuJuTongJi
