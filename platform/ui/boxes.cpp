#include "platform/ui/boxes.h"

#include <atomic>

#include "platform/ui/metrics.h"
#include "platform/ui/window.h"

namespace plat::ui {

namespace {
std::atomic<int64_t> g_timed_box_ms{5000};
}  // namespace

void SetTimedBoxTimeout(std::chrono::milliseconds timeout) { g_timed_box_ms.store(timeout.count()); }
std::chrono::milliseconds TimedBoxTimeout() { return std::chrono::milliseconds(g_timed_box_ms.load()); }

bool InputBoxAcceptsCharacter(int32_t kind, char32_t ch) {
  if (ch < 32) return true;
  if (kind > 4) kind = 4;
  const bool digit = ch >= U'0' && ch <= U'9';
  switch (kind) {
    case 2:
      return digit || ch == U'-';
    case 3:
      return digit || ch == U'-' || ch == U'.';
    default:
      return true;
  }
}

bool InputBoxIsPassword(int32_t kind) { return kind >= 4; }

InputBoxLayout InputBoxLayoutFor(bool with_prompt) {
  InputBoxLayout l;
  l.has_prompt = with_prompt;
  if (with_prompt) {
    l.width = 252;
    l.height = 92;
    l.frame = {7, 7, 238, 35};
    l.prompt = {12, 11, 229, 27};
    l.edit = {7, 45, 238, 12};
    l.ok = {63, 66, 55, 19};
    l.cancel = {134, 66, 55, 19};
  } else {
    l.width = 214;
    l.height = 56;
    l.edit = {7, 7, 200, 12};
    l.ok = {82, 30, 55, 19};
    l.cancel = {151, 30, 55, 19};
  }
  return l;
}

int DialogUnitsToPixelsX(int dialog_units) { return Scale((dialog_units * 6 + 2) / 4); }
int DialogUnitsToPixelsY(int dialog_units) { return Scale((dialog_units * 13 + 4) / 8); }

InputBoxLayout InputBoxLayoutInPixels(bool with_prompt) {
  InputBoxLayout l = InputBoxLayoutFor(with_prompt);
  auto px = [](DialogRect r) {
    return DialogRect{DialogUnitsToPixelsX(r.x), DialogUnitsToPixelsY(r.y), DialogUnitsToPixelsX(r.width),
                      DialogUnitsToPixelsY(r.height)};
  };
  l.width = DialogUnitsToPixelsX(l.width);
  l.height = DialogUnitsToPixelsY(l.height);
  l.frame = px(l.frame);
  l.prompt = px(l.prompt);
  l.edit = px(l.edit);
  l.ok = px(l.ok);
  l.cancel = px(l.cancel);
  return l;
}

int32_t MessageBoxFor(Form*, std::string_view, int32_t, std::string_view) { return 0; }
int32_t rg_DingShiXinXiKuang(std::string_view, int32_t, std::string_view) { return 0; }
int32_t InputBoxFor(Form*, std::string& result, std::string_view, std::string_view, std::string_view, int32_t) {
  result.clear();
  return 0;
}

int32_t Form::rg_XinXiKuang(std::string_view text, int32_t type, std::string_view caption) {
  return MessageBoxFor(this, text, type, caption);
}

int32_t Form::rg_ShuRuKuang(std::string& result, std::string_view prompt, std::string_view title,
                            std::string_view initial, int32_t kind) {
  return InputBoxFor(this, result, prompt, title, initial, kind);
}

}  // namespace plat::ui
