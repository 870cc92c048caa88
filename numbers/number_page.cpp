/*
 * Runs the number library page: a category tree on the left, a paged list of the selected
 * category's numbers on the right, and buttons for category and number commands. Loads go through
 * the page's pool. The UI thread queues a task, the worker runs the query, and loads_.Fill applies
 * the result on the UI thread only while that load is still current. nodes_ holds each tree node's
 * tid and number count by node index. The page number and page count live in rg_HaoMaKuYeMa and
 * rg_HaoMaKuZongYeShu, which the paging buttons and page box read and write. Flags raised
 * elsewhere make the focus handler reload the tree or the list.
 */
#include "numbers/number_page.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <utility>

#include "numbers/clear_menu.h"
#include "platform/ui/boxes.h"
#include "platform/ui/definition_texts.h"
#include "resources/images.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/confirm_code.h"
#include "shell/main_window_link.h"
#include "shell/pictures.h"

namespace rg_com_HaoMaKuBuJuLei {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

namespace {

// Image-on-right, header image, alignment, width (pixels), title of each column.
constexpr const char kColumns[] =
    "0\n1\n0\n60\nid\n0\n-1\n0\n100\n随机id\n0\n-1\n0\n100\n手机号\n0\n-1\n0\n100\n姓名\n0\n-1\n0\n100\n状态\n0\n-"
    "1\n0\n130\n创建时间";

// Loads of the page (brenvo::Loads lists; the tree is ReloadingPage::kTreeList).
constexpr int kNumberLoad = 1;

// Task kinds of the page's pool.
constexpr int32_t kLoadTree = 0;
// Kind 1 loads one page of a category; kind 2 searches for a phone in it and always loads page 0.
constexpr int32_t kLoadPage = 1;
constexpr int32_t kSearch = 2;

// The category the page shows: its tid as the selection stored it, 0 before any.
int32_t CurrentCategory() { return api::ParseId(rg_DangQianHaoMaFenLeiID.Get()).value_or(0); }

// A box over the main window with the tip caption; returns the button the user pressed.
int32_t Tell(std::string_view text, int32_t type = plat::ui::kMbOk) {
  return brenvo::MainWindowBox(text, type, brenvo::kTipCaption);
}

// One list row as read on the worker, kept until the fill on the UI thread.
struct NumberRow {
  std::string bid, serialnumber, phone, names, status, creationtime;
};

}  // namespace

rg_ZuJianBuJu_HaoMaKu::rg_ZuJianBuJu_HaoMaKu() {
  SetVisible(false);
  // Focus on any of the three dialogs runs the page's flag check as well, so a flag raised while a
  // dialog is open is acted on without the page itself getting focus.
  rg_DaoRuChuangKou.GotFocus.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuJiaoDianShuaXin>(this, target_.get());
  rg_XinZengFenLeiChuangKou.GotFocus.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuJiaoDianShuaXin>(this, target_.get());
  rg_FenLeiDiaoDongChuangKou.GotFocus.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuJiaoDianShuaXin>(this,
                                                                                                    target_.get());
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuRenWuChuLi>(this, target_.get());
}

// A new showing makes loads still on the worker fill nothing into the page being destroyed.
rg_ZuJianBuJu_HaoMaKu::~rg_ZuJianBuJu_HaoMaKu() { loads_.NewShowing(); }

void rg_ZuJianBuJu_HaoMaKu::Layout() {
  Shown.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_YeMianChuShiHua>(this, target_.get());
  GotFocus.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuJiaoDianShuaXin>(this, target_.get());
  Created.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_QiDongXianChengChi>(this, target_.get());

  rg_BeiJingKuang.SetLineStyle(0);
  Place(rg_BeiJingKuang, 0, 0, 916, 464);
  rg_FenLeiGongJuKuang.SetLineStyle(3);
  Place(rg_FenLeiGongJuKuang, 4, 3, 172, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_XinZengFenLeiAnNiu, "新增分类", "新增号码分类", 509);
  Place(rg_XinZengFenLeiAnNiu, 7, 3, 75, 24, &rg_FenLeiGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuFenLeiAnNiu, "删除分类", "删除号码分类", 510);
  Place(rg_ShanChuFenLeiAnNiu, 89, 3, 75, 24, &rg_FenLeiGongJuKuang);
  rg_HaoMaGongJuKuang.SetLineStyle(3);
  Place(rg_HaoMaGongJuKuang, 181, 3, 724, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_DaoRuHaoMaAnNiu, "导入号码", "批量导入号码到库", 511);
  Place(rg_DaoRuHaoMaAnNiu, 11, 3, 75, 24, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuHaoMaAnNiu, "删除号码", "删除单个号码", 510);
  Place(rg_ShanChuHaoMaAnNiu, 88, 3, 75, 24, &rg_HaoMaGongJuKuang);
  rg_SouSuoKuang.SetCueText("输入号码库中的手机号");
  Place(rg_SouSuoKuang, 479, 4, 211, 23, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_SouSuoAnNiu, "", "", 518);
  Place(rg_SouSuoAnNiu, 697, 3, 22, 24, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_FenLeiYiDongAnNiu, "分类移动", "将A分类下号码所有移动到B分类", 513);
  Place(rg_FenLeiYiDongAnNiu, 165, 3, 75, 24, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_QingKongHaoMaAnNiu, "清空号码", "清空分组下号码", 510);
  Place(rg_QingKongHaoMaAnNiu, 243, 3, 75, 24, &rg_HaoMaGongJuKuang);

  rg_FenLeiShu.SetHasButtons(true);
  rg_FenLeiShu.SetHasLines(true);
  rg_FenLeiShu.SetLinesAtRoot(true);
  rg_FenLeiShu.SetAlwaysShowSelection(true);
  rg_FenLeiShu.SetItemHeight(20);
  if (const char* icon = brenvo_image_path(522)) rg_FenLeiShu.SetImageList(icon);
  rg_FenLeiShu.SetSunkenBorder(true);
  Place(rg_FenLeiShu, 3, 36, 172, 400, &rg_BeiJingKuang);

  rg_HaoMaLieBiao.SetColumnText(kColumns);
  rg_HaoMaLieBiao.SetView(plat::ui::ReportList::kReportView);
  rg_HaoMaLieBiao.SetFullRowSelect(true);
  rg_HaoMaLieBiao.SetGridLines(true);
  rg_HaoMaLieBiao.SetHeaderDragDrop(true);
  rg_HaoMaLieBiao.SetAlwaysShowSelection(true);
  rg_HaoMaLieBiao.SetSunkenBorder(true);
  Place(rg_HaoMaLieBiao, 181, 36, 728, 400, &rg_BeiJingKuang);

  brenvo::SetUpToolButton(rg_ShuaXinAnNiu, "", "刷新分组列表", 516);
  Place(rg_ShuaXinAnNiu, 3, 438, 28, 24, &rg_BeiJingKuang);

  rg_FenYeKuang.SetLineStyle(3);
  Place(rg_FenYeKuang, 514, 437, 395, 27, &rg_BeiJingKuang);
  rg_ShangYiYeAnNiu.SetText("上一页");
  // Previous and next stay disabled until a page load sets them from the reply.
  rg_ShangYiYeAnNiu.SetEnabled(false);
  Place(rg_ShangYiYeAnNiu, 50, 2, 45, 23, &rg_FenYeKuang);
  rg_WeiYeAnNiu.SetText("尾页");
  Place(rg_WeiYeAnNiu, 146, 2, 40, 23, &rg_FenYeKuang);
  rg_XiaYiYeAnNiu.SetText("下一页");
  rg_XiaYiYeAnNiu.SetEnabled(false);
  Place(rg_XiaYiYeAnNiu, 98, 2, 45, 23, &rg_FenYeKuang);
  rg_TiaoZhuanAnNiu.SetText("跳转");
  Place(rg_TiaoZhuanAnNiu, 228, 2, 40, 23, &rg_FenYeKuang);
  rg_YeMaKuang.SetText("");
  rg_YeMaKuang.SetAlignment(plat::ui::EditBox::kCentre);
  rg_YeMaKuang.SetBackColor(plat::ui::Rgb(255, 255, 255));
  rg_YeMaKuang.SetTextColor(plat::ui::Rgb(0, 128, 255));
  Place(rg_YeMaKuang, 189, 2, 36, 23, &rg_FenYeKuang);
  rg_ShouYeAnNiu.SetText("首页");
  Place(rg_ShouYeAnNiu, 7, 2, 40, 23, &rg_FenYeKuang);
  // Shown until the first page load writes the real page and page count.
  rg_YeMaBiaoQian.SetText("页码:0/0");
  rg_YeMaBiaoQian.SetAlignment(plat::ui::Label::kCentre);
  rg_YeMaBiaoQian.SetTextColor(plat::ui::Rgb(0, 0, 0));
  Place(rg_YeMaBiaoQian, 279, 3, 111, 20, &rg_FenYeKuang);

  // Focus on the panels also runs the flag check.
  for (plat::ui::ShapeBox* box : {&rg_BeiJingKuang, &rg_FenLeiGongJuKuang, &rg_HaoMaGongJuKuang, &rg_FenYeKuang}) {
    box->GotFocus.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuJiaoDianShuaXin>(this, target_.get());
  }
  for (plat::ui::SuperButton* b :
       {&rg_XinZengFenLeiAnNiu, &rg_ShanChuFenLeiAnNiu, &rg_DaoRuHaoMaAnNiu, &rg_ShanChuHaoMaAnNiu, &rg_SouSuoAnNiu,
        &rg_FenLeiYiDongAnNiu, &rg_QingKongHaoMaAnNiu, &rg_ShuaXinAnNiu}) {
    b->Clicked.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuDanJi>(this, target_.get());
  }
  for (plat::ui::PushButton* b :
       {&rg_ShouYeAnNiu, &rg_ShangYiYeAnNiu, &rg_XiaYiYeAnNiu, &rg_WeiYeAnNiu, &rg_TiaoZhuanAnNiu}) {
    b->Clicked.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_FanYe>(this, target_.get());
  }
  rg_FenLeiShu.SelectionChanged.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_XuanZeHaoMaFenLei>(this, target_.get());
  rg_HaoMaLieBiao.CurrentRowChanged.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_XuanZeHaoMa>(this, target_.get());
  // The search box shares this handler only to be ignored there, since rg_YeMaShuRu acts for the
  // page box alone.
  rg_SouSuoKuang.ContentChanged.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_YeMaShuRu>(this, target_.get());
  rg_YeMaKuang.ContentChanged.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_YeMaShuRu>(this, target_.get());
  // Typed characters pass through rg_YeMaZiFu, which refuses everything but digits and '-'.
  rg_YeMaKuang.CharInput.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_YeMaZiFu>(this, target_.get());
}

// ---- loads ------------------------------------------------------------------

api::Result rg_ZuJianBuJu_HaoMaKu::QueryCategories() {
  // Page -1 asks for every category of the merchant in one reply, newest first.
  return api::Query("t_numberType", "*", api::MerchantCondition(), "creationtime Desc", -1, 0);
}

// Returns the COUNT(*) reply as text; the tree and the move dialog both show it in brackets after
// the name.
std::string rg_ZuJianBuJu_HaoMaKu::rg_HuoQuFenLeiHaoMaShu(const std::string& tid) {
  const std::string condition = api::MerchantCondition() + "  and " + api::Equals("tid", tid);
  return api::CountText(api::Query("t_numberlist", "COUNT(*)", condition, "", -1, 0));
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_QiDongXianChengChi(plat::Object*) {
  // Emptied before the pool starts, so no earlier node record outlives a restart.
  nodes_.clear();
  return rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_QiDongXianChengChi(*this);
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_YeMianChuShiHua(plat::Object*) {
  return rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_YeMianChuShiHua(*this);
}

bool rg_ZuJianBuJu_HaoMaKu::rg_ShuaXinFenZuLieBiao() {
  // True only when the shared refresh returns 1.
  return rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ShuaXinFenZuLieBiao(*this) == 1;
}

void rg_ZuJianBuJu_HaoMaKu::rg_ShuaXinHaoMaLieBiao(int32_t tid, int32_t page) {
  Task task;
  task.rg_RenWuLeiXing = kLoadPage;
  task.rg_ZhengShu1 = tid;
  // A negative page would ask the server for the whole category at once.
  task.rg_ZhengShu2 = std::max(page, 0);
  // Page loads and searches share one load list, so only the current one fills the list.
  loads_.Submit(rg_XianChengChi, task, kNumberLoad);
}

void rg_ZuJianBuJu_HaoMaKu::rg_SouSuoHaoMa(int32_t tid, const std::string& phone) {
  Task task;
  task.rg_RenWuLeiXing = kSearch;
  task.rg_ZhengShu1 = tid;
  task.rg_WenBen1 = phone;
  loads_.Submit(rg_XianChengChi, task, kNumberLoad);
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuRenWuChuLi(plat::Object* sender, Task* task) {
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  switch (record.rg_RenWuLeiXing) {
    case kLoadTree:
      LoadTree(record);
      break;
    case kLoadPage:
      LoadNumbers(record, record.rg_ZhengShu1, "", record.rg_ZhengShu2);
      break;
    case kSearch:
      // A search ignores the page asked for and reads page 0.
      LoadNumbers(record, record.rg_ZhengShu1, record.rg_WenBen1, 0);
      break;
    default:
      break;
  }
  return 0;
}

void rg_ZuJianBuJu_HaoMaKu::LoadTree(const Task& task) {
  const api::Result r = QueryCategories();
  // The query runs first on the worker. Only a current load then empties the tree and nodes_; a
  // stale one returns without touching them.
  const bool emptied = loads_.Fill(task, [&] {
    nodes_.clear();
    rg_FenLeiShu.rg_QingKongJieDian();
  });
  if (!emptied) return;
  if (!r.Ok()) {
    // After a failed query the tree stays empty, and the message box explains why.
    plat::ui::rg_DingShiXinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kReminderCaption);
    return;
  }
  for (const api::Node row : r.Rows().Elements()) {
    // A category whose id is not a number cannot be shown or acted on.
    const std::optional<int32_t> tid = api::ParseId(row.Member("tid").Text());
    if (!tid) continue;
    const std::string numbers = rg_HuoQuFenLeiHaoMaShu(std::to_string(*tid));
    const std::string text = row.Member("names").Text() + "(" + numbers + ")";
    // Nodes appear one by one as their counts arrive; a newer load stops this one.
    const bool added = loads_.Fill(task, [&] {
      const int32_t node = rg_FenLeiShu.rg_TianJiaJieDian(-1, text, 0, *tid);
      // nodes_[i] must describe tree node i. A record is added only when the new node's index
      // equals nodes_.size(), e.g. index 2 with two records already. A node placed anywhere else
      // gets no record, and NodeCategory reports it as no category.
      if (node >= 0 && static_cast<size_t>(node) == nodes_.size()) {
        // The count kept here is what deleting a category checks.
        nodes_.push_back({*tid, api::ParseCount(numbers)});
      }
    });
    if (!added) return;
  }
}

void rg_ZuJianBuJu_HaoMaKu::LoadNumbers(const Task& task, int32_t tid, const std::string& phone, int32_t page) {
  std::string condition = api::MerchantCondition() + " and " + api::Equals("tid", tid);
  // An empty phone leaves the plain page query; otherwise only rows with exactly that phone match.
  if (!phone.empty()) condition += " and  " + api::Equals("phone", phone);
  // Oldest first, kNumbersPerPage rows per page.
  const api::Result r = api::Query("t_numberlist", "*", condition, "creationtime ASC", page, kNumbersPerPage);

  // A failed query is read as an empty reply, so the list is still emptied before the message box
  // appears.
  const api::Node paged = r.Ok() ? r.Rows() : api::Node();
  const int32_t reply_page = plat::ui::ReadLeadingInt(paged.Member("page").Text());
  const int32_t pages = plat::ui::ReadLeadingInt(paged.Member("zpage").Text());
  const api::ElementRange data = paged.Member("data").Elements();
  std::vector<NumberRow> read;
  read.reserve(static_cast<size_t>(data.size()));
  for (const api::Node row : data) {
    read.push_back({row.Member("bid").Text(), row.Member("serialnumber").Text(), row.Member("phone").Text(),
                    row.Member("names").Text(), row.Member("status").Text(), row.Member("creationtime").Text()});
  }

  const bool filled = loads_.Fill(task, [&] {
    // Every fill empties the search box, including a search's own fill.
    rg_SouSuoKuang.SetText("");
    rg_HaoMaKuYeMa.store(reply_page);
    // The guard makes rg_YeMaShuRu ignore the change this SetText raises.
    setting_page_box_ = true;
    // Shown 1-based; the 64-bit sum keeps INT32_MAX from overflowing.
    rg_YeMaKuang.SetText(std::to_string(int64_t{reply_page} + 1));
    setting_page_box_ = false;
    rg_HaoMaKuZongYeShu.store(pages);
    rg_YeMaBiaoQian.SetText("页码：" + rg_YeMaKuang.Text() + "/" + std::to_string(pages));
    rg_ShangYiYeAnNiu.SetEnabled(reply_page > 0);
    // Next is enabled only while reply_page < pages - 1. With 3 pages, page 1 enables it and page
    // 2 does not; with 0 pages, page 0 disables it.
    rg_XiaYiYeAnNiu.SetEnabled(!(int64_t{reply_page} >= int64_t{pages} - 1));
    rg_HaoMaLieBiao.rg_QingKongLieBiao();
    for (const NumberRow& n : read) {
      const int32_t row = rg_HaoMaLieBiao.rg_TianJiaHang(n.bid);
      // A row the list refuses ends the fill; the paging controls already show the reply.
      if (row < 0) return;
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 1, n.serialnumber);
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 2, n.phone);
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 3, n.names);
      // Any status other than "0" shows as assigned.
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 4, n.status == "0" ? "未分配" : "已分配");
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 5, n.creationtime);
    }
  });
  // The box comes only for a load still current, after its emptied list is shown.
  if (filled && !r.Ok()) plat::ui::rg_DingShiXinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kReminderCaption);
}

// ---- selection, paging, refresh ----------------------------------------------

bool rg_ZuJianBuJu_HaoMaKu::NodeCategory(int32_t node, int32_t& tid, int32_t& count) const {
  // A node index outside nodes_, including -1 for no selection, is no category.
  if (node < 0 || static_cast<size_t>(node) >= nodes_.size()) return false;
  tid = nodes_[static_cast<size_t>(node)].tid;
  count = nodes_[static_cast<size_t>(node)].count;
  return true;
}

// text is the node's shown text, the name with the count in brackets. count, when asked for, is
// the count from the last tree load.
bool rg_ZuJianBuJu_HaoMaKu::SelectedCategory(int32_t& tid, std::string& text, int32_t* count) const {
  const int32_t node = rg_FenLeiShu.rg_QuXuanZhongJieDian();
  int32_t numbers = -1;
  if (!NodeCategory(node, tid, numbers)) return false;
  text = rg_FenLeiShu.rg_QuJieDianWenBen(node);
  if (count != nullptr) *count = numbers;
  return true;
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_XuanZeHaoMaFenLei(plat::Object*, int32_t) {
  int32_t tid = 0;
  std::string text;
  // Emptying the tree reports no node: the page keeps its category and list.
  if (!SelectedCategory(tid, text)) return 0;
  // CurrentCategory and the import dialog read these globals; the tid is kept as text.
  rg_DangQianHaoMaFenLeiID = std::to_string(tid);
  rg_DangQianHaoMaFenLeiMing = text;
  // Paging restarts at page 0 of the new category before its load arrives.
  rg_HaoMaKuZongYeShu.store(0);
  rg_HaoMaKuYeMa.store(0);
  rg_ShuaXinHaoMaLieBiao(tid, 0);
  return 0;
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_XuanZeHaoMa(plat::Object*) {
  const int32_t row = rg_HaoMaLieBiao.rg_QuXuanZhongHang();
  // With no current row, the last remembered number stays.
  if (row < 0) return 0;
  rg_XuanZhongHaoMa.bid = rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(row, 0);
  rg_XuanZhongHaoMa.phone = rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(row, 2);
  return 0;
}

// Works from the stored page, which previous and next advance before their load and the page box
// sets. Two quick clicks therefore step twice.
int32_t rg_ZuJianBuJu_HaoMaKu::rg_FanYe(plat::Object* sender) {
  const int32_t tid = CurrentCategory();
  const int32_t page = rg_HaoMaKuYeMa.load();
  const int32_t pages = rg_HaoMaKuZongYeShu.load();
  if (sender == &rg_ShouYeAnNiu) {
    rg_ShuaXinHaoMaLieBiao(tid, 0);
  } else if (sender == &rg_ShangYiYeAnNiu) {
    if (page <= 0) return 0;
    rg_HaoMaKuYeMa.store(page - 1);
    rg_ShuaXinHaoMaLieBiao(tid, page - 1);
  } else if (sender == &rg_XiaYiYeAnNiu) {
    // Compared in 64 bits so that pages - 1 cannot overflow.
    if (int64_t{page} >= int64_t{pages} - 1) return 0;
    rg_HaoMaKuYeMa.store(page + 1);
    rg_ShuaXinHaoMaLieBiao(tid, page + 1);
  } else if (sender == &rg_WeiYeAnNiu) {
    // The last page is pages - 1, or 0 when the count is 0 or less.
    rg_ShuaXinHaoMaLieBiao(tid, pages > 0 ? pages - 1 : 0);
  } else if (sender == &rg_TiaoZhuanAnNiu) {
    // Jump loads the page typed into the page box, already made 0-based by rg_YeMaShuRu. A
    // negative one becomes page 0 in rg_ShuaXinHaoMaLieBiao.
    rg_ShuaXinHaoMaLieBiao(tid, page);
  }
  return 0;
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_YeMaShuRu(plat::Object* sender) {
  // Only the user's edits of the page box count; the search box, a box without a window and the
  // page's own SetText are ignored. Typed "5" stores page 4 and "0" stores -1. The 64-bit
  // subtraction and the INT32_MIN floor keep the smallest int from wrapping.
  if (sender != &rg_YeMaKuang || !rg_YeMaKuang.HasNative() || setting_page_box_) return 0;
  // The typed page serves the next jump or step; nothing loads here.
  rg_HaoMaKuYeMa.store(
      static_cast<int32_t>(std::max<int64_t>(int64_t{plat::ui::ReadLeadingInt(rg_YeMaKuang.Text())} - 1, INT32_MIN)));
  return 0;
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_YeMaZiFu(plat::Object*, int32_t character) {
  // Returning 1 refuses the character with a beep; digits and '-' go through.
  if ((character >= '0' && character <= '9') || character == '-') return 0;
  plat::ui::RefusalBeep();
  return 1;
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuJiaoDianShuaXin(plat::Object*) {
  // A reload the pool refused is asked for again at the next focus.
  if (program::ReloadTreeIfFlagged(*this, rg_FenZuXuShuaXin)) return 0;
  // A staff edit raises the list flag; the staff page clears it. This page
  // reloads once for each raising.
  if (rg_LieBiaoXuShuaXin.IsSet()) {
    // Each raising gives a new generation. Comparing it with the last one handled reloads once per
    // raising, even while the flag stays set.
    const uint32_t generation = rg_LieBiaoXuShuaXin.Generation();
    if (generation != list_generation_) {
      list_generation_ = generation;
      // Reloads page 0 of the current category, not the page shown.
      rg_ShuaXinHaoMaLieBiao(CurrentCategory(), 0);
    }
  }
  return 0;
}

// ---- buttons and commands ------------------------------------------------------

int32_t rg_ZuJianBuJu_HaoMaKu::rg_HaoMaKuDanJi(plat::Object* sender) {
  if (sender == &rg_XinZengFenLeiAnNiu) {
    rg_XinZengFenLeiChuangKou.ShowModal();
  } else if (sender == &rg_ShuaXinAnNiu) {
    rg_ShuaXinFenZuLieBiao();
  } else if (sender == &rg_ShanChuFenLeiAnNiu) {
    int32_t tid = 0;
    int32_t count = -1;
    std::string text;
    if (!SelectedCategory(tid, text, &count)) {
      plat::ui::rg_DingShiXinXiKuang("请先选择分类", plat::ui::kMbOk, brenvo::kReminderCaption);
      return 0;
    }
    // Only a category whose count at the last tree load was exactly 0 may be deleted.
    if (count != 0) {
      Tell("该分组下有号码,请先将号码删除或则移动至其他分类,再删除！");
      return 0;
    }
    if (Tell("是否确认删除该分类？", plat::ui::kMbOkCancel) != plat::ui::kIdOk) return 0;
    rg_ShanChuHaoMaFenLei(tid);
  } else if (sender == &rg_DaoRuHaoMaAnNiu) {
    // The import dialog imports into the page's current category, so a selected node is required
    // first.
    if (rg_FenLeiShu.rg_QuXuanZhongJieDian() < 0) {
      plat::ui::rg_DingShiXinXiKuang("请先选择左侧的号码分类", plat::ui::kMbOk, brenvo::kReminderCaption);
      return 0;
    }
    rg_DaoRuChuangKou.ShowModal();
  } else if (sender == &rg_ShanChuHaoMaAnNiu) {
    const int32_t row = rg_HaoMaLieBiao.rg_QuXuanZhongHang();
    const std::string bid = row >= 0 ? rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(row, 0) : std::string();
    // The first column must hold a number id; a row without one counts as nothing selected.
    if (row < 0 || !api::ParseId(bid)) {
      plat::ui::rg_DingShiXinXiKuang("请先选中下列表中的指定号码", plat::ui::kMbOk, brenvo::kReminderCaption);
      return 0;
    }
    const std::string phone = rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(row, 2);
    // The delete goes ahead only when the confirmation dialog over the main window passes.
    if (program::rg_FangWuShanYanZhengMa(brenvo::MainWindowDialogs(), program::DeleteNumberConfirmation(phone))) {
      rg_ShanChuHaoMa(bid);
    }
  } else if (sender == &rg_SouSuoAnNiu) {
    // An empty search box loads page 0 of the category unfiltered.
    rg_SouSuoHaoMa(CurrentCategory(), rg_SouSuoKuang.Text());
  } else if (sender == &rg_QingKongHaoMaAnNiu) {
    // The menu is made from its class record and released after use. It pops up only when it built
    // its items and the main window has a window.
    plat::Object* made = rg_CaiChan_QingKongAnNiuCaiChan::ClassRecord().creator();
    auto* menu = static_cast<rg_CaiChan_QingKongAnNiuCaiChan*>(made);
    if (menu == nullptr) return 0;
    plat::ui::Form* owner = brenvo::MainWindowForm();
    if (menu->rg_ShengChengCaiDan() && owner != nullptr && owner->HasNative()) menu->PopUpAtCursor(0, *owner);
    menu->Release();
  } else if (sender == &rg_FenLeiYiDongAnNiu) {
    rg_FenLeiDiaoDongChuangKou.ShowModal();
  }
  return 0;
}

void rg_ZuJianBuJu_HaoMaKu::rg_ShanChuHaoMa(const std::string& bid) {
  const std::string condition = api::Equals("bid", bid) + " and " + api::MerchantCondition();
  const api::Result r = api::Delete("t_numberlist", condition);
  Tell(r.Message());
  // On success the same page reloads; the tree's category count is left as it was.
  if (r.Ok()) rg_ShuaXinHaoMaLieBiao(CurrentCategory(), rg_HaoMaKuYeMa.load());
}

void rg_ZuJianBuJu_HaoMaKu::rg_ShanChuHaoMaFenLei(int32_t tid) {
  const std::string condition = api::Equals("tid", tid) + " and " + api::MerchantCondition();
  const api::Result r = api::Delete("t_numberType", condition);
  // Success shows no box and reloads the tree; failure shows the server's message.
  if (r.Ok()) {
    rg_ShuaXinFenZuLieBiao();
  } else {
    Tell(r.Message());
  }
}

// Works on the tree's selected category rather than the stored current one, and asks for the
// confirmation code first.
void rg_ZuJianBuJu_HaoMaKu::rg_QingKongHaoMa(int32_t mode) {
  int32_t tid = 0;
  std::string text;
  if (!SelectedCategory(tid, text)) {
    plat::ui::rg_DingShiXinXiKuang("请先选择左侧的号码分类", plat::ui::kMbOk, brenvo::kReminderCaption);
    return;
  }
  if (program::rg_FangWuShanYanZhengMa(brenvo::MainWindowDialogs(), program::ClearNumbersConfirmation(text, mode))) {
    rg_QingKongHaoMaQingQiu(mode, tid);
  }
}

void rg_ZuJianBuJu_HaoMaKu::rg_QingKongHaoMaQingQiu(int32_t mode, int32_t tid) {
  std::string condition = api::Equals("tid", tid) + " and " + api::MerchantCondition();
  // Mode 0 deletes the assigned numbers (status 1), mode 1 the unassigned ones (status 0), and any
  // other mode every number of the category.
  if (mode == 0) condition += " and " + api::Equals("status", "1");
  if (mode == 1) condition += " and " + api::Equals("status", "0");
  const api::Result r = api::Delete("t_numberlist", condition);
  Tell(r.Message());
  // Both the list and the tree reload, since the category's count has changed.
  if (r.Ok()) {
    rg_ShuaXinHaoMaLieBiao(CurrentCategory(), rg_HaoMaKuYeMa.load());
    rg_ShuaXinFenZuLieBiao();
  }
}

}  // namespace rg_com_HaoMaKuBuJuLei
