/*
 * Guards actions that cannot be undone with a four-digit code that the user must type back.
 * rg_FangWuShanYanZhengMa draws a code, puts it between the request's head and tail as the prompt,
 * asks through a ConfirmationDialogs and compares the answer. Its overloads take either loose
 * fields or a ConfirmationRequest, and a Form, which DialogsOf adapts. The factory functions at
 * the end build the request for each guarded action. The random generator is seeded only once, on
 * the first draw.
 */
#include "shell/confirm_code.h"

#include <chrono>
#include <cstdlib>

#include "platform/ui/definition_texts.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

namespace {
// Milliseconds since the system started, as a 32-bit tick count.
unsigned int TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  // Only the low 32 bits of the count are kept.
  return static_cast<unsigned int>(ms.count());
}

std::string Join(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}
}  // namespace

void SeedRandomOnce() {
  // exchange returns the earlier flag value, so only the first caller, the one that finds it 0,
  // seeds.
  if (rg_SuiJiZhongZiBiaoZhi.exchange(1) == 0) std::srand(TickCount());
}

int32_t DrawConfirmationCode() {
  SeedRandomOnce();
  // The result lies between 1000 and 9999, so it always has four digits.
  return std::rand() % 9000 + 1000;
}

bool ConfirmationCodeMatches(std::string_view typed, int32_t code, CodeComparison comparison) {
  // kText needs the exact decimal text: " 4821" fails against 4821. kInteger compares the number
  // that plat::ui::ReadLeadingInt reads from what was typed.
  if (comparison == CodeComparison::kText) return typed == std::to_string(code);
  return plat::ui::ReadLeadingInt(typed) == code;
}

bool rg_FangWuShanYanZhengMa(const ConfirmationDialogs& window, std::string_view head, std::string_view tail,
                             std::string_view title, int32_t kind, CodeComparison comparison,
                             std::string_view wrong_code_message) {
  const int32_t code = DrawConfirmationCode();
  const std::string prompt = Join({head, std::to_string(code), tail});
  std::string typed;
  // A missing ask or a cancelled box returns false and shows no message.
  if (!window.ask || !window.ask(typed, prompt, std::string(title), std::string(), kind)) return false;
  if (ConfirmationCodeMatches(typed, code, comparison)) return true;
  // A wrong code shows the request's message with type 0 and the tip caption, then returns false.
  if (window.tell) window.tell(std::string(wrong_code_message), 0, brenvo::kTipCaption);
  return false;
}

bool rg_FangWuShanYanZhengMa(const ConfirmationDialogs& window, const ConfirmationRequest& r) {
  return rg_FangWuShanYanZhengMa(window, r.head, r.tail, r.title, r.kind, r.comparison, r.wrong_code_message);
}

ConfirmationDialogs DialogsOf(plat::ui::Form& window) {
  ConfirmationDialogs d;
  // The lambdas hold a reference to window, so these dialogs must not outlive it; the overloads
  // below use them only for the length of one call.
  d.ask = [&window](std::string& typed, const std::string& prompt, const std::string& title, const std::string& initial,
                    int32_t kind) { return window.rg_ShuRuKuang(typed, prompt, title, initial, kind) == 1; };
  d.tell = [&window](const std::string& text, int32_t type, const std::string& caption) {
    window.rg_XinXiKuang(text, type, caption);
  };
  return d;
}

bool rg_FangWuShanYanZhengMa(plat::ui::Form& window, std::string_view head, std::string_view tail,
                             std::string_view title, int32_t kind, CodeComparison comparison,
                             std::string_view wrong_code_message) {
  return rg_FangWuShanYanZhengMa(DialogsOf(window), head, tail, title, kind, comparison, wrong_code_message);
}

bool rg_FangWuShanYanZhengMa(plat::ui::Form& window, const ConfirmationRequest& request) {
  return rg_FangWuShanYanZhengMa(DialogsOf(window), request);
}

ConfirmationRequest DeleteOperatorConfirmation() {
  // Compared as an integer, unlike the staff and number requests below, which compare the text.
  return {"是否删除操作员,删除后他将无法登录,确认继续？为了防止误删输入验证码【",
          "】",
          brenvo::kTipCaption,
          2,
          CodeComparison::kInteger,
          "输入的验证码错误"};
}

ConfirmationRequest DeleteStaffConfirmation(std::string_view staff_name) {
  return {Join({"需要删除【", staff_name, "】该人员,请在框中输入防止误删验证码【"}),
          "】",
          "人员档案删除",
          2,
          CodeComparison::kText,
          "误删验证码输入错误"};
}

ConfirmationRequest MoveStaffConfirmation(std::string_view from_group, std::string_view to_group) {
  return {Join({"将人员从分类：【", from_group, "】调动至分类【", to_group, "】,为了防止误操作,请输入验证码【"}),
          "】是否确认本次操作？",
          "人员调动",
          2,
          CodeComparison::kText,
          "输入的验证码不正确,请重新输入！"};
}

ConfirmationRequest DeletePlanConfirmation(std::string_view plan_name) {
  return {Join({"注意：你将删除任务计划：【", plan_name,
                "】,任务计划下有用户及派发的号码将一起清除,清除后,话务人员登录APP将无法看到该任务了,"
                "继续请输入防误删验证码【"}),
          "】是否继续删除？",
          "删除任务计划",
          1,
          CodeComparison::kInteger,
          "验证码不正确！"};
}

ConfirmationRequest DeleteNumberConfirmation(std::string_view number) {
  return {Join({"需要删除【", number, "】该号码,请在框中输入防止误删验证码【"}),
          "】",
          "单个号码删除",
          2,
          CodeComparison::kText,
          "误删验证码输入错误"};
}

// Mode 0, mode 1 and any other value each pick a different description; every other value falls to
// the default text.
ConfirmationRequest ClearNumbersConfirmation(std::string_view category, int32_t mode) {
  std::string_view what;
  switch (mode) {
    case 0:
      what = "】分类下已经分配的资源,请在框中输入防止误删验证码【";
      break;
    case 1:
      what = "】分类下未分配的资源,请在框中输入防止误删验证码【";
      break;
    default:
      what = "】分类下所有的号码资源数据,请在框中输入防止误删验证码【";
  }
  return {Join({"将清除【", category, what}), "】", "清空号码资源", 2, CodeComparison::kText, "误删验证码输入错误"};
}

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong
