#include "numbers/clear_menu.h"

namespace rg_com_HaoMaKuBuJuLei {

const std::string& ClearMenuDefinition() {
  // "1", then per item: level, caption, name, command id, description, key,
  // Ctrl, Shift, separator, checked, disabled.
  static const std::string text =
      "1\n"
      "0\n清空\n清空\n20000\n\n\n0\n0\n0\n0\n0\n"
      "1\n清空分类下已分配\n清空分类下已分配\n20001\n将清空已经派发给话务员的已使用的号码\n\n0\n0\n0\n0\n0\n"
      "1\n清空分类下未分配\n清空分类下未分配\n20002\n将清空已经派发给话务员的没有使用的号码\n\n0\n0\n0\n0\n0\n"
      "1\n\n\n0\n\n\n0\n0\n1\n0\n0\n"
      "1\n清空分类下所有资源\n清空分类下所有资源\n20003\n将清空选择的分类下所有资源\n\n0\n0\n0\n0\n0";
  return text;
}

}  // namespace rg_com_HaoMaKuBuJuLei
