#pragma once
// The number page's clear pop-up menu: its definition text and its menu class.

#include <string>

#include "platform/ui/menus.h"

namespace rg_com_HaoMaKuBuJuLei {

const std::string& ClearMenuDefinition();

// Its one top entry "清空" holds the three clear commands (20001 assigned,
// 20002 unassigned, 20003 all numbers of the category); only that list is shown.
class rg_CaiChan_QingKongAnNiuCaiChan : public plat::Generated<rg_CaiChan_QingKongAnNiuCaiChan, plat::ui::MenuObject> {
 public:
  static constexpr const char kClassName[] = "rg_com_HaoMaKuBuJuLei::rg_CaiChan_QingKongAnNiuCaiChan";
  std::string MenuDefinition() const override { return ClearMenuDefinition(); }
  BRENVO_MEMBERS()
};

}  // namespace rg_com_HaoMaKuBuJuLei
