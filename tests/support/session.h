#pragma once
// The logged-in session as tests read it, and the next confirmation code made
// known in advance.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/api/globals.h"
#include "shell/confirm_code.h"

namespace brenvo::test {

// The session's key (userkey) and merchant (agentid).
inline std::string Key() { return rg_DengLuXinXi.userkey.Get(); }
inline std::string Agent() { return rg_DengLuXinXi.agentid.Get(); }

// Makes the next confirmation code predictable and returns it.
inline int32_t NextCode() {
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::SeedRandomOnce();
  std::srand(4711);
  const int32_t code = std::rand() % 9000 + 1000;
  std::srand(4711);
  return code;
}

}  // namespace brenvo::test
