// What every system's character-set decoder shares.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

inline constexpr char16_t kReplacement = 0xFFFD;

// Decodes ASCII, the part every character set shares, for a set the system does not know;
// other bytes become U+FFFD.
std::u16string DecodeAscii(std::string_view bytes);

// Returns true when the system has a converter for the character set, which DecodeBytes would
// otherwise replace by ASCII.
bool KnowsCharset(const std::string& charset);

// Appends a code point up to U+10FFFF as UTF-16: one code unit, or a surrogate pair.
void AppendUtf16(std::u16string& out, char32_t c);

}  // namespace orvanta
