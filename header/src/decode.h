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

// Returns true while the character set headers are decoded with waits for the user's locale to
// be loaded, which is put off until a header holds a byte beyond ASCII: the locale's name says
// UTF-8, and whether it loads (UTF-8) or not (ASCII), ASCII decodes as itself.
bool AnsiCodePageDeferred();

// Appends a code point up to U+10FFFF as UTF-16: one code unit, or a surrogate pair.
void AppendUtf16(std::u16string& out, char32_t c);

}  // namespace orvanta
