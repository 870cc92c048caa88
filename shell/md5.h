#pragma once
// MD5 digest of a byte sequence as 32 upper-case hexadecimal digits.

#include <string>
#include <string_view>

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

// The empty text for an empty sequence (not the digest of zero bytes), and also
// if the crypto library fails. Callers pass the ANSI bytes of a text, without a
// terminating zero.
std::string rg_JiSuanMD5(std::string_view bytes);

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong
