#pragma once
// The logged-in session as tests read it, and confirmation codes: the next one
// made known in advance, the one a prompt shows read back.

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

// The confirmation code a prompt shows: the text inside its last "【】".
inline std::string CodeInPrompt(const std::string& prompt) {
  const std::string open = "【", close = "】";
  const size_t at = prompt.rfind(open);
  if (at == std::string::npos) return {};
  const size_t end = prompt.find(close, at);
  return end == std::string::npos ? std::string() : prompt.substr(at + open.size(), end - at - open.size());
}

}  // namespace brenvo::test
