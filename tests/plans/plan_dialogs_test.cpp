/*
 * Tests the new-plan and edit-plan dialogs against the in-process server. Both write the plan's
 * name, hint and effective time (sxtime). A picked day is stored as the date followed by a space;
 * when the box is ticked, TodayRequestDate() is stored instead. The new dialog shows a
 * ten-character serial, checks the name length and that a day was picked or the box ticked, then
 * inserts with 5004. The edit dialog loads the plan whose kid is in rg_XuanZhongJiHuaID and
 * updates it with 5002, keyed by that kid and the agent.
 */
#include <cstdlib>
#include <string>

#include "plans/edit_plan_dialog.h"
#include "plans/new_plan_dialog.h"
#include "shell/confirm_code.h"
#include "tests/plans/plans_fixture.h"

namespace brenvo::test {
namespace {

using rg_com_RenWuJiHua::rg_ChuangKou_XinZengRenWuJiHua;
using rg_com_RenWuJiHua::rg_ChuangKou_XiuGaiRenWuJiHua;
using rg_com_RenWuJiHua::TodayRequestDate;

class PlanDialogs : public PlansTest {
 protected:
  // The stored plan with this serial (the first one).
  api::Node PlanBySerial(const std::string& serial) {
    // Element(0) takes the first match; serials need not be unique, as the edit test relies on.
    return ServerRows("t_callplan", "agentid=\"" + Agent() + "\" and callserialnumber=\"" + serial + "\"").Element(0);
  }
  api::Node PlanByKid(const std::string& kid) {
    return ServerRows("t_callplan", "agentid=\"" + Agent() + "\" and kid=\"" + kid + "\"").Element(0);
  }
  // Adds a plan of the demo merchant straight into the database.
  void PutPlan(const std::string& kid, const std::string& serial, const std::string& name, const std::string& sxtime) {
    // Every plan seeded this way has the hint 旧提示 and an empty creationtime. Its sxtime decides
    // whether the edit dialog treats it as in force.
    Sql("INSERT INTO t_callplan (kid, callserialnumber, agentid, names, ts, sxtime, creationtime) VALUES (" + kid +
        ", '" + serial + "', '" + Agent() + "', '" + name + "', '旧提示', '" + sxtime + "', '')");
  }
  // Clears the box first because TypeText adds to what is already there, as 甲 then 乙 becoming 甲乙
  // shows.
  static void Retype(plat::ui::EditBox& box, const std::string& text) {
    box.SetText("");
    TypeText(box, text);
  }
};

TEST_F(PlanDialogs, NewPlanChecksNameAndTimeAndStoresThePickedDayOrToday) {
  LogInAs(kDemoPhone, kDemoPassword);
  // A serial is the clock's seconds plus 10 to 99 drawn at random: two drawn in
  // the same second may be equal. With this seed the three drawn here grow
  // (16, 70, 81), so the serial renewed after an add always differs.
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::SeedRandomOnce();
  std::srand(42);
  rg_ChuangKou_XinZengRenWuJiHua w;
  InsideModal(w, [&] {
    const std::string serial = w.rg_SuiJiIDBianJiKuang.Text();
    // The serial has ten characters and cannot be edited, and the box starts unticked.
    EXPECT_EQ(serial.size(), 10u);
    EXPECT_FALSE(w.rg_SuiJiIDBianJiKuang.Enabled());
    EXPECT_FALSE(w.rg_LiJiShengXiaoXuanZeKuang.Checked());

    TypeText(w.rg_JiHuaMingChengBianJiKuang, "甲");
    AnswerNextMessageBox(1);
    Click(w.rg_XinZengAnNiu);
    // A one-character name is refused under the caption 友情提示.
    EXPECT_EQ(LastBox().text, "请输入分类名称,长度不能低于2个字。");
    EXPECT_EQ(LastBox().caption, "友情提示");
    TypeText(w.rg_JiHuaMingChengBianJiKuang, "乙");
    AnswerNextMessageBox(1);
    Click(w.rg_XinZengAnNiu);
    // Two characters pass the length check, but a plan with no picked day and no tick is refused,
    // and no insert is sent.
    EXPECT_EQ(LastBox().text, "如不是预设任务计划,请勾选立即生效！");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5004").empty());

    // A picked day is the plan's effective time.
    PickDate(w.rg_ShengXiaoRiQiKuang, 2027, 1, 15);
    // A picked day becomes the date followed by a space, with no time part.
    ASSERT_TRUE(WaitUntil([&] { return w.PickedTime() == "2027-01-15 "; }));
    // The hint holds &, =, quotes and a comma, and is stored exactly as typed.
    TypeText(w.rg_TiShiXiaoXiBianJiKuang, "a&b=\"c\",好");
    AnswerNextMessageBox(1);
    Click(w.rg_XinZengAnNiu);
    ASSERT_EQ(BodiesStartingWith("type=5004").size(), 1u);
    // The insert lists its five fields and begins its values with the shown serial and the agent,
    // followed by the name in the request's escaped form.
    EXPECT_NE(BodiesStartingWith("type=5004")[0].find("&table=t_callplan&field=callserialnumber,agentid,names,ts,sxtime"
                                                      "&value=\"" +
                                                      serial + "\",\"" + Agent() + "\",\"%BC%D7%D2%D2\""),
              std::string::npos)
        << BodiesStartingWith("type=5004")[0];
    EXPECT_EQ(LastBox().caption, "友情提醒");
    api::Node row = PlanBySerial(serial);
    EXPECT_EQ(row.Member("names").Text(), "甲乙");
    EXPECT_EQ(row.Member("ts").Text(), "a&b=\"c\",好");
    EXPECT_EQ(row.Member("sxtime").Text(), "2027-01-15 ");
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 1);
    // After a successful add the serial is renewed, name and hint are cleared, and the picked time
    // is reset.
    EXPECT_NE(w.rg_SuiJiIDBianJiKuang.Text(), serial);
    EXPECT_EQ(w.rg_JiHuaMingChengBianJiKuang.Text(), "");
    EXPECT_EQ(w.rg_TiShiXiaoXiBianJiKuang.Text(), "");
    EXPECT_EQ(w.PickedTime(), "");

    // Ticked: today, whatever was picked before.
    PickDate(w.rg_ShengXiaoRiQiKuang, 2027, 3, 1);
    ASSERT_TRUE(WaitUntil([&] { return w.PickedTime() == "2027-03-01 "; }));
    const std::string second = w.rg_SuiJiIDBianJiKuang.Text();
    TypeText(w.rg_JiHuaMingChengBianJiKuang, "丙丁计划");
    // Ticking the box overrides the day picked just before: sxtime becomes today's request date.
    Click(w.rg_LiJiShengXiaoXuanZeKuang);
    ASSERT_TRUE(w.rg_LiJiShengXiaoXuanZeKuang.Checked());
    AnswerNextMessageBox(1);
    Click(w.rg_XinZengAnNiu);
    EXPECT_EQ(PlanBySerial(second).Member("sxtime").Text(), TodayRequestDate());
    // The box is unticked again after the add.
    EXPECT_FALSE(w.rg_LiJiShengXiaoXuanZeKuang.Checked());
  });
}

TEST_F(PlanDialogs, ARefusedInsertShowsTheServersMessageAndKeepsHintAndTime) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_XinZengRenWuJiHua w;
  InsideModal(w, [&] {
    // The serial of a plan the merchant already has.
    w.rg_SuiJiIDBianJiKuang.SetText("1720000000");
    TypeText(w.rg_JiHuaMingChengBianJiKuang, "重号计划");
    TypeText(w.rg_TiShiXiaoXiBianJiKuang, "提示");
    Click(w.rg_LiJiShengXiaoXuanZeKuang);
    AnswerNextMessageBox(1);
    Click(w.rg_XinZengAnNiu);
    EXPECT_FALSE(LastBox().text.empty());
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 0);
    // After the refusal only the name is cleared; the hint and the tick are kept, and the serial
    // is renewed.
    EXPECT_EQ(w.rg_JiHuaMingChengBianJiKuang.Text(), "");
    EXPECT_EQ(w.rg_TiShiXiaoXiBianJiKuang.Text(), "提示");
    EXPECT_TRUE(w.rg_LiJiShengXiaoXuanZeKuang.Checked());
    EXPECT_NE(w.rg_SuiJiIDBianJiKuang.Text(), "1720000000");
    WaitForIdleWorkers();
    // No row with that name was stored.
    EXPECT_EQ(CountRows("t_callplan", "names=\"重号计划\""), 0);
  });
}

TEST_F(PlanDialogs, EditChangesOnlyTheLoadedPlanWhenTwoPlansShareASerial) {
  LogInAs(kDemoPhone, kDemoPassword);
  const api::Node demo = PlanBySerial("1720000000");
  const std::string demo_name = demo.Member("names").Text();
  ASSERT_FALSE(demo_name.empty());
  // Plan 9301 shares the demo plan's serial; only its kid tells them apart.
  PutPlan("9301", "1720000000", "重号计划", "2030-05-01 10:00:00");
  rg_XuanZhongJiHuaID.store(9301);

  rg_ChuangKou_XiuGaiRenWuJiHua w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitUntil([&] { return w.Loaded(); }));
    EXPECT_EQ(w.rg_SuiJiIDBianJiKuang.Text(), "1720000000");
    EXPECT_EQ(w.rg_JiHuaMingChengBianJiKuang.Text(), "重号计划");
    EXPECT_EQ(w.rg_TiShiXiaoXiBianJiKuang.Text(), "旧提示");
    // The date box shows the day only, while the picked time keeps the full stored value.
    EXPECT_EQ(w.rg_ShengXiaoRiQiKuang.Date(), "2030-05-01");
    EXPECT_EQ(w.PickedTime(), "2030-05-01 10:00:00");
    EXPECT_FALSE(w.rg_LiJiShengXiaoXuanZeKuang.Checked());
    // The banner for a plan not yet in force gives the days left: it must start with head, end in
    // 天, and the number after head must exceed 1000 for a 2030 start.
    const std::string banner = w.rg_ZhuangTaiBiaoQian.Text();
    const std::string head = "温馨提示：该任务计划还未生效,离生效时间还有：";
    ASSERT_EQ(banner.rfind(head, 0), 0u) << banner;
    EXPECT_EQ(banner.substr(banner.size() - 3), "天");
    EXPECT_GT(std::stoi(banner.substr(head.size())), 1000);

    Retype(w.rg_JiHuaMingChengBianJiKuang, "改后计划");
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    // Exactly one update is sent.
    const auto updates = BodiesStartingWith("type=5002");
    ASSERT_EQ(updates.size(), 1u);
    // The untouched time goes back as it was loaded; the key is the plan's own row.
    EXPECT_NE(updates[0].find("&table=t_callplan&value=names=\"%B8%C4%BA%F3%BC%C6%BB%AE\",ts=\"%BE%C9%CC%E1%CA%BE\","
                              "sxtime=\"2030-05-01%2010%3A00%3A00\"&condition=kid=\"9301\" and  agentid=\"" +
                              Agent() + "\""),
              std::string::npos)
        << updates[0];
    EXPECT_EQ(LastBox().caption, "友情提醒");
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 1);
  });
  // Only 9301 changed; its time was sent back as loaded, and the demo plan kept its name.
  EXPECT_EQ(PlanByKid("9301").Member("names").Text(), "改后计划");
  EXPECT_EQ(PlanByKid("9301").Member("sxtime").Text(), "2030-05-01 10:00:00");
  EXPECT_EQ(PlanBySerial("1720000000").Member("names").Text(), demo_name);
}

TEST_F(PlanDialogs, EditOfAPlanInForceTicksTheBoxAndAPickedDayUnticksIt) {
  LogInAs(kDemoPhone, kDemoPassword);
  // An effective time in 2020 makes the plan already in force, so the box loads ticked with the
  // in-force banner.
  PutPlan("9302", "1730000000", "执行中计划", "2020-01-01 ");
  rg_XuanZhongJiHuaID.store(9302);
  rg_ChuangKou_XiuGaiRenWuJiHua w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitUntil([&] { return w.Loaded(); }));
    EXPECT_TRUE(w.rg_LiJiShengXiaoXuanZeKuang.Checked());
    EXPECT_EQ(w.rg_ZhuangTaiBiaoQian.Text(), "温馨提示：任务计划正在执行中,请谨慎操作！");
    PickDate(w.rg_ShengXiaoRiQiKuang, 2031, 2, 3);
    ASSERT_TRUE(WaitUntil([&] { return w.PickedTime() == "2031-02-03 "; }));
    // Picking a day unticks the box, and saving stores that day.
    EXPECT_FALSE(w.rg_LiJiShengXiaoXuanZeKuang.Checked());
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    EXPECT_EQ(PlanByKid("9302").Member("sxtime").Text(), "2031-02-03 ");
    Click(w.rg_LiJiShengXiaoXuanZeKuang);
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    // Ticking again makes the next save store today's request date.
    EXPECT_EQ(PlanByKid("9302").Member("sxtime").Text(), TodayRequestDate());
  });
}

TEST_F(PlanDialogs, EditRefusesToWriteUntilThePlanHasLoaded) {
  LogInAs(kDemoPhone, kDemoPassword);
  // The plan's 5001 load fails with busy, which the banner shows, so the dialog never has a loaded
  // plan.
  SetAnswer([](const std::string& body) -> std::optional<std::string> {
    if (body.rfind("type=5001", 0) == 0 && body.find("table=t_callplan&") != std::string::npos) {
      return std::string(R"({"5001":{"code":"1","msg":"busy"}})");
    }
    return std::nullopt;
  });
  rg_XuanZhongJiHuaID.store(9303);
  rg_ChuangKou_XiuGaiRenWuJiHua w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitUntil([&] { return w.rg_ZhuangTaiBiaoQian.Text() == "busy"; }));
    TypeText(w.rg_JiHuaMingChengBianJiKuang, "任意名称");
    Click(w.rg_LiJiShengXiaoXuanZeKuang);
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    // Confirming before the plan has loaded is refused, and no update is sent.
    EXPECT_EQ(LastBox().text, "任务计划尚未加载完成,请稍后再试！");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5002").empty());
  });
}

TEST_F(PlanDialogs, ANewPlanOpenedAfterEditingAnotherDoesNotTakeItsTime) {
  LogInAs(kDemoPhone, kDemoPassword);
  PutPlan("9304", "1740000000", "将来计划", "2030-05-01 ");
  rg_XuanZhongJiHuaID.store(9304);
  rg_ChuangKou_XiuGaiRenWuJiHua edit;
  // The edit dialog loads 9304 with a picked time in 2030.
  InsideModal(edit, [&] { ASSERT_TRUE(WaitUntil([&] { return edit.Loaded(); })); });

  rg_ChuangKou_XinZengRenWuJiHua w;
  InsideModal(w, [&] {
    // The new dialog starts with no picked time, so without a tick it refuses the plan, and with
    // the tick it stores today.
    EXPECT_EQ(w.PickedTime(), "");
    const std::string serial = w.rg_SuiJiIDBianJiKuang.Text();
    TypeText(w.rg_JiHuaMingChengBianJiKuang, "今日计划");
    AnswerNextMessageBox(1);
    Click(w.rg_XinZengAnNiu);
    EXPECT_EQ(LastBox().text, "如不是预设任务计划,请勾选立即生效！");
    Click(w.rg_LiJiShengXiaoXuanZeKuang);
    AnswerNextMessageBox(1);
    Click(w.rg_XinZengAnNiu);
    EXPECT_EQ(PlanBySerial(serial).Member("sxtime").Text(), TodayRequestDate());
  });
}

}  // namespace
}  // namespace brenvo::test
