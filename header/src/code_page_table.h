// Windows' own decoding of the code pages the locale rule picks, from the table recorded from it
// (header/data/code-pages.bin), for systems without those code pages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// Returns the Windows code page a character set's name gives: "CPnnn" in either case; nothing
// for any other name.
std::optional<unsigned> CharsetCodePage(std::string_view charset);

// Returns true when the table holds the code page.
bool HasCodePageTable(unsigned code_page);

// Decodes the bytes as MultiByteToWideChar does with the code page, which the table must hold.
std::u16string DecodeWithCodePageTable(unsigned code_page, std::string_view bytes);

}  // namespace orvanta
