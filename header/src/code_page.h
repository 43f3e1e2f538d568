// The Windows code page that stands for the system's ANSI code page where the system has none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Returns the ANSI code page Windows gives the language (and, where it decides, the territory
// or the script) of a POSIX locale name such as "ja_JP.UTF-8" or "sr_RS@latin"; nothing for the
// C and POSIX locales and for a language Windows writes in Unicode only.
std::optional<unsigned> LocaleCodePage(std::string_view locale_name);

// Returns every code page LocaleCodePage can give, in increasing order.
std::vector<unsigned> LocaleCodePages();

// Returns the code page a setting's text names: 1 to 5 decimal digits, a value from 1 to 65535;
// nothing for any other text.
std::optional<unsigned> ParseCodePage(std::string_view text);

// Returns the converter's name of a Windows code page: "CP932", or "UTF-8" for 65001.
std::string CodePageCharset(unsigned code_page);

}  // namespace orvanta
