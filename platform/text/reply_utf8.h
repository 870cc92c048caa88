#pragma once
// UTF-8: decoding the bytes that come back from the API server, checking and writing text.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::text {

// Decodes reply bytes as UTF-8 into a program text (UTF-8). Decoding stops at the
// first zero byte, at the first byte that cannot begin a sequence (0x80-0xBF, 0xFE,
// 0xFF) and at the first sequence cut short (a following byte that is not a
// continuation byte, or the end of the data); everything decoded before that point
// is kept. Sequences of up to six bytes are accepted without a check for overlong
// forms and come out in their shortest form. A sequence that decodes to zero ends the
// text like a zero byte; one that decodes to a surrogate or to a value beyond U+10FFFF
// becomes U+FFFD. The result is always valid UTF-8.
std::string DecodeReplyUtf8(std::string_view bytes);

// Whether `text` is well-formed UTF-8: every sequence in its shortest form, no
// surrogates, nothing beyond U+10FFFF. Zero bytes are characters like any other.
bool IsUtf8(std::string_view text);

// Appends the UTF-8 form of one code point; a surrogate or a value beyond
// U+10FFFF is appended as U+FFFD.
void AppendUtf8(std::string& out, uint32_t cp);

}  // namespace plat::text
