#pragma once

#include <string>
#include <string_view>

namespace Tessel {

/// Appends the UTF-8 form of one code point; a surrogate or a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view chars);
/// Decodes UTF-8; every invalid, overlong or cut sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace Tessel
