/*
 * Runs the staff page: Layout places the controls and binds every event, and loads of the group
 * tree (task kind 0) and of one group's staff list (kind 1) are queued on the page's pool through
 * loads_. rg_ChuLiRenWu runs each task, whose loader does all its queries first and changes
 * controls only inside its loads_.Fill callback. GotFocus of the page, its frames and its dialogs
 * calls rg_JianChaShuaXin, which reloads the tree or the list when their flags are set. counts_
 * ties the tree load to the group-deletion check, and rg_DangQianRenYuanFenZuID holds the group
 * that list refreshes fall back to.
 */
#include "staff/staff_page.h"

#include <optional>
#include <utility>

#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/confirm_code.h"
#include "shell/pictures.h"

namespace rg_com_ZuJianBuJuLei {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

namespace {

// Both the queries and the deletions use these tables, each limited to the current merchant.
constexpr const char kGroupTable[] = "t_agent_userlist_type";
constexpr const char kStaffTable[] = "t_agent_userlist";

// The cell indexes used below follow this column order: 0 uid, 1 name, 2 phone, 3 password, 4 id
// card, 5 sex, 6 status, 7 creation time. Reordering the columns means changing every index in
// rg_JiaZaiRenYuanLieBiao and rg_JiLuXuanZhongRenYuan.
constexpr const char kColumns[] =
    "0\n-1\n0\n60\nid\n"
    "0\n-1\n0\n100\n名字\n"
    "0\n-1\n0\n100\n手机号\n"
    "0\n-1\n0\n100\n登录密码\n"
    "0\n-1\n0\n120\n身份证号码\n"
    "0\n-1\n0\n70\n性别\n"
    "0\n-1\n0\n80\n状态\n"
    "0\n-1\n0\n130\n创建时间\n";

// One tree node as read before Fill: text is "names(count text)", hid becomes the node data, and
// count is kept in counts_.
struct GroupNode {
  std::string text;
  int32_t hid;
  int32_t count;
};

// Cell texts of one staff row, read before Fill so the callback only writes controls.
struct StaffRow {
  std::string uid, names, phone, idcard, sex, status, creationtime;
};

}  // namespace

rg_ZuJianBuJu_RenYuanGuanLi::rg_ZuJianBuJu_RenYuanGuanLi() {
  SetVisible(false);
  // Loads run through this binding; without it, queued tasks would reach no loader.
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_ChuLiRenWu>(this, target_.get());
  for (plat::ui::Form* dialog : std::initializer_list<plat::ui::Form*>{
           &rg_XinZengFenLeiChuangKou, &rg_XinZengRenYuanChuangKou, &rg_XiuGaiRenYuanChuangKou,
           &rg_RenYuanDiaoDongChuangKou, &rg_FaBuXiaoXiChuangKou}) {
    // Each dialog's GotFocus also runs the refresh check, so a reload flag set by a dialog is
    // answered on the page.
    dialog->GotFocus.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_JianChaShuaXin>(this, target_.get());
  }
}

rg_ZuJianBuJu_RenYuanGuanLi::~rg_ZuJianBuJu_RenYuanGuanLi() {
  // Every handler here was bound through target_, which is cut before loads_ is told of a new
  // showing.
  target_.Cut();
  loads_.NewShowing();
}

void rg_ZuJianBuJu_RenYuanGuanLi::Layout() {
  // Created starts the pool and Shown runs the page set-up, both handed to the shared program
  // routines.
  Created.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_QiDongXianChengChi>(this, target_.get());
  Shown.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_YeMianChuShiHua>(this, target_.get());
  GotFocus.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_JianChaShuaXin>(this, target_.get());

  // The blank frame goes first, under the background frame: it must never hide list rows.
  rg_KongBaiKuang.SetLineStyle(0);
  Place(rg_KongBaiKuang, 567, 82, 188, 28);
  rg_BeiJingKuang.SetLineStyle(0);
  // The background frame spans the full design width; the strips, tree, list and refresh button
  // are placed relative to it.
  Place(rg_BeiJingKuang, 0, 0, 916, 464);
  rg_FenZuGongJuKuang.SetLineStyle(3);
  // The group strip holds the two group buttons, which are placed relative to the strip.
  Place(rg_FenZuGongJuKuang, 4, 3, 172, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_XinZengFenZuAnNiu, "新增分组", "新增人员分组", 509);
  Place(rg_XinZengFenZuAnNiu, 7, 3, 75, 24, &rg_FenZuGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuFenZuAnNiu, "删除分组", "删除人员分组", 510);
  Place(rg_ShanChuFenZuAnNiu, 89, 3, 75, 24, &rg_FenZuGongJuKuang);
  rg_RenYuanGongJuKuang.SetLineStyle(3);
  // Across the staff strip the buttons run add (11), delete (88), edit (165), move (243) and
  // announce (319), though they are placed in a different order here.
  Place(rg_RenYuanGongJuKuang, 181, 3, 724, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_XinZengRenYuanAnNiu, "新增人员", "新增人员", 511);
  Place(rg_XinZengRenYuanAnNiu, 11, 3, 75, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuRenYuanAnNiu, "删除人员", "删除人员", 510);
  Place(rg_ShanChuRenYuanAnNiu, 88, 3, 75, 24, &rg_RenYuanGongJuKuang);
  rg_SouSuoBianJiKuang.SetCueText("输入名字或手机号搜素");
  rg_SouSuoBianJiKuang.SetAlignment(plat::ui::EditBox::kCentre);
  Place(rg_SouSuoBianJiKuang, 483, 4, 207, 23, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_SouSuoAnNiu, "", "", 512);
  Place(rg_SouSuoAnNiu, 697, 3, 22, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_RenYuanDiaoDongAnNiu, "人员调动", "分类下人员调动至另外的分类", 513);
  Place(rg_RenYuanDiaoDongAnNiu, 243, 3, 75, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_XiuGaiDangAnAnNiu, "修改档案", "修改人员资料", 514);
  Place(rg_XiuGaiDangAnAnNiu, 165, 3, 75, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_FaBuGongGaoAnNiu, "发布公告", "发布公告至所有人", 505);
  Place(rg_FaBuGongGaoAnNiu, 319, 3, 75, 24, &rg_RenYuanGongJuKuang);

  rg_FenZuShuXingKuang.SetHasButtons(true);
  rg_FenZuShuXingKuang.SetHasLines(true);
  rg_FenZuShuXingKuang.SetLinesAtRoot(true);
  rg_FenZuShuXingKuang.SetAlwaysShowSelection(true);
  rg_FenZuShuXingKuang.SetItemHeight(20);
  rg_FenZuShuXingKuang.SetSunkenBorder(true);
  // The tree gets an image list only when picture 515 yields a path; otherwise it shows no icons.
  if (const plat::ui::Image icon = brenvo::ResourcePicture(515); !icon.path.empty()) {
    rg_FenZuShuXingKuang.SetImageList(icon.path);
  }
  Place(rg_FenZuShuXingKuang, 3, 36, 172, 400, &rg_BeiJingKuang);
  rg_RenYuanLieBiaoKuang.SetColumnText(kColumns);
  rg_RenYuanLieBiaoKuang.SetView(plat::ui::ReportList::kReportView);
  rg_RenYuanLieBiaoKuang.SetGridLines(true);
  rg_RenYuanLieBiaoKuang.SetFullRowSelect(true);
  rg_RenYuanLieBiaoKuang.SetHeaderDragDrop(true);
  rg_RenYuanLieBiaoKuang.SetAlwaysShowSelection(true);
  rg_RenYuanLieBiaoKuang.SetSunkenBorder(true);
  Place(rg_RenYuanLieBiaoKuang, 181, 37, 728, 423, &rg_BeiJingKuang);
  // This button reloads the group tree, not the staff list.
  brenvo::SetUpToolButton(rg_ShuaXinAnNiu, "", "刷新分类列表", 516);
  Place(rg_ShuaXinAnNiu, 3, 438, 28, 24, &rg_BeiJingKuang);

  // Clicks on empty frame areas also run the refresh check.
  for (plat::ui::ShapeBox* frame : {&rg_BeiJingKuang, &rg_FenZuGongJuKuang, &rg_RenYuanGongJuKuang, &rg_KongBaiKuang}) {
    frame->GotFocus.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_JianChaShuaXin>(this, target_.get());
  }
  for (plat::ui::SuperButton* b :
       {&rg_XinZengFenZuAnNiu, &rg_ShanChuFenZuAnNiu, &rg_XinZengRenYuanAnNiu, &rg_ShanChuRenYuanAnNiu, &rg_SouSuoAnNiu,
        &rg_RenYuanDiaoDongAnNiu, &rg_XiuGaiDangAnAnNiu, &rg_FaBuGongGaoAnNiu, &rg_ShuaXinAnNiu}) {
    // All nine buttons share one handler, which tells them apart by sender.
    b->Clicked.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
  rg_FenZuShuXingKuang.SelectionChanged.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_XuanZeFenZu>(this, target_.get());
  rg_RenYuanLieBiaoKuang.CurrentRowChanged.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_JiLuXuanZhongRenYuan>(
      this, target_.get());
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_QiDongXianChengChi(plat::Object*) {
  // Until the first tree load fills counts_, NodeCount returns -1 for every node, so deleting a
  // group is refused.
  counts_.clear();
  return program::rg_QiDongXianChengChi(*this);
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_YeMianChuShiHua(plat::Object*) { return program::rg_YeMianChuShiHua(*this); }

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_JianChaShuaXin(plat::Object*) {
  // A tree reload takes precedence: the list is not reloaded on the same focus event.
  if (program::ReloadTreeIfFlagged(*this, rg_FenZuXuShuaXin)) return 0;
  if (rg_LieBiaoXuShuaXin.IsSet()) {
    // An unreadable stored group id loads group 0.
    const std::optional<int32_t> group = api::ParseId(rg_DangQianRenYuanFenZuID.Get());
    rg_ShuaXinRenYuanLieBiao(group.value_or(0));
  }
  return 0;
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_ShuaXinRenYuanLieBiao(int32_t group, const std::string& search) {
  Task task;
  task.rg_RenWuLeiXing = 1;
  task.rg_ZhengShu1 = group;
  task.rg_WenBen1 = search;
  // Every list load empties the search field, and answers the list's refresh flag.
  rg_SouSuoBianJiKuang.SetText("");
  rg_LieBiaoXuShuaXin.Clear();
  // With nothing queued (taken 0), the flag is set again so the next focus event retries; for
  // example, a pool that takes no task leaves the list flagged.
  const int32_t taken = loads_.Submit(rg_XianChengChi, task, kStaffList);
  if (taken == 0) rg_LieBiaoXuShuaXin.Set();
  return taken;
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_ChuLiRenWu(plat::Object* sender, Task* task) {
  // Only tasks from this page's own pool are handled; kinds other than 0 and 1 are ignored.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  // The loaders work from this copy of the task's members.
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) {
    rg_JiaZaiFenZuShu(record);
  } else if (record.rg_RenWuLeiXing == 1) {
    rg_JiaZaiRenYuanLieBiao(record);
  }
  return 0;
}

void rg_ZuJianBuJu_RenYuanGuanLi::rg_JiaZaiFenZuShu(const Task& task) {
  // Groups come newest first, which is the order the tree shows them.
  const api::Result r = api::Query(kGroupTable, "*", api::MerchantCondition(), "creationtime Desc");
  std::vector<GroupNode> nodes;
  for (const api::Node row : r.Rows().Elements()) {
    // A newer load of the tree makes this one's count requests pointless.
    if (!loads_.IsCurrent(task.load_tag)) return;
    const std::string hid = row.Member("hid").Text();
    const std::optional<int32_t> id = api::ParseId(hid);
    if (!id) continue;  // a group without a usable id cannot be chosen
    // Each group costs one more request for its head count; names "Sales" with heads "3" gives
    // node text "Sales(3)" and count 3.
    const std::string heads = program::rg_HuoQuFenZuRenShu(hid);
    nodes.push_back({row.Member("names").Text() + "(" + heads + ")", *id, api::ParseCount(heads)});
  }
  loads_.Fill(task, [&] {
    // Emptying the tree reports selection changes: they are not choices.
    filling_tree_ = true;
    rg_FenZuShuXingKuang.rg_QingKongJieDian();
    counts_.clear();
    // On failure the tree and counts_ stay empty.
    if (r.Ok()) {
      for (const GroupNode& n : nodes) {
        // Adding stops at the first refused node, so counts_ holds one entry per added node, in
        // the same order, which is the index NodeCount reads.
        if (rg_FenZuShuXingKuang.rg_TianJiaJieDian(-1, n.text, 0, n.hid) < 0) break;
        counts_.push_back(n.count);
      }
    }
    filling_tree_ = false;
    // A refused or failed load leaves the tree empty, not showing groups and counts it could not read.
    if (!r.Ok()) plat::ui::rg_DingShiXinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  });
}

void rg_ZuJianBuJu_RenYuanGuanLi::rg_JiaZaiRenYuanLieBiao(const Task& task) {
  const std::string& search = task.rg_WenBen1;
  // The list is limited to the merchant and to the group in rg_ZhengShu1; a search also requires
  // names or phone to match through api::Equals.
  std::string condition = api::MerchantCondition() + " and " + api::Equals("rtypeid", task.rg_ZhengShu1);
  if (!search.empty())
    condition += " and (" + api::Equals("names", search) + " or " + api::Equals("phone", search) + ")";
  // Staff are listed oldest first.
  const api::Result r = api::Query(kStaffTable, "*", condition, "creationtime ASC");
  const api::ElementRange rows = r.Rows().Elements();
  std::vector<StaffRow> read;
  read.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    read.push_back({row.Member("uid").Text(), row.Member("names").Text(), row.Member("phone").Text(),
                    row.Member("idcard").Text(), row.Member("sex").Text(), row.Member("status").Text(),
                    row.Member("creationtime").Text()});
  }
  loads_.Fill(task, [&] {
    // The list is emptied even when the query failed, so stale rows of another group never remain.
    rg_RenYuanLieBiaoKuang.rg_QingKongLieBiao();
    if (!r.Ok()) {
      plat::ui::rg_DingShiXinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
      return;
    }
    for (const StaffRow& s : read) {
      // Column 0 holds the uid, which the buttons need before acting on a row; a refused row ends
      // the fill.
      const int32_t row = rg_RenYuanLieBiaoKuang.rg_TianJiaHang(s.uid);
      if (row < 0) return;
      rg_RenYuanLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 1, s.names);
      rg_RenYuanLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 2, s.phone);
      // The password cell always shows the mask, never a stored value.
      rg_RenYuanLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 3, kPasswordMask);
      rg_RenYuanLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 4, s.idcard);
      // Sex "0" shows 男 and anything else 女; status "0" shows 正常 and anything else 禁用.
      // rg_JiLuXuanZhongRenYuan maps 男 back to 0 and every other text to 1.
      rg_RenYuanLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 5, s.sex == "0" ? "男" : "女");
      rg_RenYuanLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 6, s.status == "0" ? "正常" : "禁用");
      rg_RenYuanLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 7, s.creationtime);
    }
  });
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_XuanZeFenZu(plat::Object*, int32_t) {
  // Selection changes raised while the tree is refilled are not the user's choices and must not
  // start list loads.
  if (filling_tree_) return 0;
  const int32_t node = rg_FenZuShuXingKuang.rg_QuXuanZhongJieDian();
  if (node < 0) return 0;  // no node chosen: the page keeps its group and list
  const int32_t hid = rg_FenZuShuXingKuang.rg_QuJieDianShuJu(node);
  // The id is kept as text for later refreshes, searches and the list reload after a deletion.
  rg_DangQianRenYuanFenZuID = std::to_string(hid);
  rg_ShuaXinRenYuanLieBiao(hid);
  return 0;
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_JiLuXuanZhongRenYuan(plat::Object*) {
  const int32_t row = rg_RenYuanLieBiaoKuang.rg_QuXuanZhongHang();
  if (row < 0) return 0;
  // Fills the shared selection record from the row's cells, by the column indexes of kColumns.
  rg_XuanZhongRenYuan.uid = rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(row, 0);
  rg_XuanZhongRenYuan.phone = rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(row, 2);
  rg_XuanZhongRenYuan.password = std::string();  // the list holds no password
  rg_XuanZhongRenYuan.names = rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(row, 1);
  rg_XuanZhongRenYuan.idcard = rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(row, 4);
  rg_XuanZhongRenYuan.sex.store(rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(row, 5) == "男" ? 0 : 1);
  return 0;
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::NodeCount(int32_t node) const {
  // Any node outside counts_, including negative ones, gives -1; with three counts, node 3 gives
  // -1.
  return node >= 0 && static_cast<size_t>(node) < counts_.size() ? counts_[static_cast<size_t>(node)] : -1;
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_ChuLiAnNiuDanJi(plat::Object* sender) {
  // The node is read once per click and used by group deletion, adding staff and search.
  const int32_t node = rg_FenZuShuXingKuang.rg_QuXuanZhongJieDian();
  if (sender == &rg_FaBuGongGaoAnNiu) {
    rg_FaBuXiaoXiChuangKou.ShowModal();
    return 0;
  }
  if (sender == &rg_XinZengFenZuAnNiu) {
    rg_XinZengFenLeiChuangKou.ShowModal();
    return 0;
  }
  if (sender == &rg_ShuaXinAnNiu) {
    program::rg_ShuaXinFenZuLieBiao(*this);
    return 0;
  }
  if (sender == &rg_ShanChuFenZuAnNiu) {
    if (node < 0) {
      plat::ui::rg_DingShiXinXiKuang("请先选择分组", plat::ui::kMbOk, brenvo::kReminderCaption);
      return 0;
    }
    // An unknown count (-1) is refused like a non-zero one, so only a group read as empty can be
    // deleted.
    if (NodeCount(node) != 0) {
      brenvo::MainWindowBox("该分组下有人员,请先将人员删除或则移动至其他分组,再删除！", plat::ui::kMbOk,
                            brenvo::kTipCaption);
      return 0;
    }
    // The group chosen at the click: a tree load while the question is open moves the nodes.
    const int32_t hid = rg_FenZuShuXingKuang.rg_QuJieDianShuJu(node);
    if (brenvo::MainWindowBox("是否确认删除该分组？", plat::ui::kMbOkCancel, brenvo::kTipCaption) != plat::ui::kIdOk)
      return 0;
    rg_ShanChuFenZu(std::to_string(hid));
    return 0;
  }
  if (sender == &rg_XinZengRenYuanAnNiu) {
    if (node < 0) {
      plat::ui::rg_DingShiXinXiKuang("请先选择左侧的人员分组", plat::ui::kMbOk, brenvo::kReminderCaption);
      return 0;
    }
    // The dialog adds to the group chosen now.
    rg_DangQianRenYuanFenZuID = std::to_string(rg_FenZuShuXingKuang.rg_QuJieDianShuJu(node));
    rg_XinZengRenYuanChuangKou.ShowModal();
    return 0;
  }
  if (sender == &rg_ShanChuRenYuanAnNiu || sender == &rg_XiuGaiDangAnAnNiu) {
    const int32_t row = rg_RenYuanLieBiaoKuang.rg_QuXuanZhongHang();
    // The row must carry a uid that parses as an id in column 0.
    if (row < 0 || !api::ParseId(rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(row, 0))) {
      plat::ui::rg_DingShiXinXiKuang("请先选中下列表中的指定人员", plat::ui::kMbOk, brenvo::kReminderCaption);
      return 0;
    }
    // The dialogs and the deletion act on the row selected now.
    rg_JiLuXuanZhongRenYuan(nullptr);
    if (sender == &rg_XiuGaiDangAnAnNiu) {
      rg_XiuGaiRenYuanChuangKou.ShowModal();
      return 0;
    }
    // The uid is taken before the confirmation dialog runs, so the deletion targets the row
    // checked above.
    const std::string uid = rg_XuanZhongRenYuan.uid.Get();
    // Deletion goes ahead only when the confirmation routine returns true.
    if (program::rg_FangWuShanYanZhengMa(brenvo::MainWindowDialogs(),
                                         program::DeleteStaffConfirmation(rg_XuanZhongRenYuan.names.Get()))) {
      rg_ShanChuRenYuan(uid);
    }
    return 0;
  }
  if (sender == &rg_RenYuanDiaoDongAnNiu) {
    rg_RenYuanDiaoDongChuangKou.ShowModal();
    return 0;
  }
  if (sender == &rg_SouSuoAnNiu) {
    // Search uses the chosen node's group, else the stored group id, else group 0.
    const int32_t group = node >= 0 ? rg_FenZuShuXingKuang.rg_QuJieDianShuJu(node)
                                    : api::ParseId(rg_DangQianRenYuanFenZuID.Get()).value_or(0);
    rg_ShuaXinRenYuanLieBiao(group, rg_SouSuoBianJiKuang.Text());
  }
  return 0;
}

void rg_ZuJianBuJu_RenYuanGuanLi::rg_ShanChuFenZu(const std::string& hid) {
  // On failure the message is shown and the tree is left as it is; on success the tree is
  // reloaded.
  const api::Result r = api::Delete(kGroupTable, api::Equals("hid", hid) + " and " + api::MerchantCondition());
  if (!r.Ok()) {
    brenvo::MainWindowBox(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  program::rg_ShuaXinFenZuLieBiao(*this);
}

void rg_ZuJianBuJu_RenYuanGuanLi::rg_ShanChuRenYuan(const std::string& uid) {
  const api::Result r = api::Delete(kStaffTable, api::Equals("uid", uid) + " and " + api::MerchantCondition());
  // The reply message is shown whether or not the deletion succeeded; the list reloads only on
  // success.
  brenvo::MainWindowBox(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  if (r.Ok()) rg_ShuaXinRenYuanLieBiao(api::ParseId(rg_DangQianRenYuanFenZuID.Get()).value_or(0));
}

}  // namespace rg_com_ZuJianBuJuLei
