// Parses arbitrary bytes as a reply and reads paths from it, both from a fixed set
// that the windows use and from paths taken out of the input itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/reply_utf8.h"
#include "shell/api/reply.h"

namespace {

const char* const kPaths[] = {
    "//",
    "//5001.code",
    "//5001.msg",
    "//5001.dataoA",
    "//5001.dataoA.data.[0].names",
    "//5001.dataoA.page",
    "//[0].lid",
    "//[-1].x",
    "//[1",
    "//5001.",
    "//..",
    "//[0].[0].[0]",
    "1002",
    "0",
    "code",
    "//6002.dataoj.data_zjd",
};

void Check(const std::string& text) {
  if (plat::text::DecodeReplyUtf8(text) != text) __builtin_trap();  // reads are valid UTF-8
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Input: reply bytes, optionally followed by "\n\n" and one path per line.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find("\n\n");
  const std::string_view reply = input.substr(0, split);

  api::JsonHolder holder;
  const bool container = rg_JieXiJSON(holder, reply);
  const int32_t count = rg_QuChengYuanShu(holder);
  if (!container && count != 0) __builtin_trap();

  for (const char* path : kPaths) {
    const std::string text = rg_QuLuJingZhi(holder, path);
    Check(text);
    const api::Node node = holder.Root().At(path);
    if (node.Text() != text) __builtin_trap();
    // A container's text parses back and reads the same.
    if (node.IsArray() || node.IsObject()) {
      api::JsonHolder again;
      if (!rg_JieXiJSON(again, text)) __builtin_trap();
      if (rg_QuChengYuanShu(again) != node.Count()) __builtin_trap();
    }
  }
  if (split != std::string_view::npos) {
    std::string_view rest = input.substr(split + 2);
    while (!rest.empty()) {
      const size_t eol = rest.find('\n');
      Check(rg_QuLuJingZhi(holder, rest.substr(0, eol)));
      rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    }
  }
  for (int32_t i = 0; i < count && i < 64; ++i) {
    const api::Node row = holder.Root().Element(i);
    Check(row.Read("//names"));
    Check(row.Text());
  }
  return 0;
}
