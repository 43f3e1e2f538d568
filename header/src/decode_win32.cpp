// Decoding with a character set on Windows: the system's code pages.
#include <orvanta/text.h>

#include "decode.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace orvanta {
namespace {

// Returns the Windows code page a character set names: "CPnnn", or one of the few names that
// other systems give the code pages Windows also has; 0 when it names none.
unsigned CodePageOf(std::string_view charset) {
  auto upper = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string name = upper(charset);
  if (name.size() > 2 && name.size() <= 7 && name.starts_with("CP") &&
      std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return static_cast<unsigned>(std::stoul(name.substr(2)));
  }
  struct Alias {
    std::string_view name;
    unsigned codePage;
  };
  static constexpr std::array<Alias, 3> kAliases{
      {{"UTF-8", CP_UTF8}, {"ISO-8859-1", 28591}, {"EUC-JP", 20932}}};
  for (const Alias& alias : kAliases) {
    if (name == alias.name) return alias.codePage;
  }
  return 0;
}

}  // namespace

bool KnowsCharset(const std::string& charset) {
  const unsigned code_page = CodePageOf(charset);
  return code_page != 0 && ::IsValidCodePage(code_page);
}

std::u16string DecodeBytes(std::string_view bytes, const std::string& charset) {
  if (bytes.empty()) return {};
  const unsigned code_page = CodePageOf(charset);
  if (code_page == 0) return DecodeAscii(bytes);

  // Without flags the conversion renders what it cannot map instead of failing. Counts are
  // ints; a longer input goes in pieces.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  std::u16string out;
  for (std::size_t pos = 0; pos < bytes.size(); pos += kPiece) {
    const std::string_view piece = bytes.substr(pos, kPiece);
    const int in_size = static_cast<int>(piece.size());
    const int needed = ::MultiByteToWideChar(code_page, 0, piece.data(), in_size, nullptr, 0);
    if (needed <= 0) return DecodeAscii(bytes);  // a code page the system does not have
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(needed));
    ::MultiByteToWideChar(code_page, 0, piece.data(), in_size,
                          reinterpret_cast<wchar_t*>(out.data() + start), needed);
  }
  return out;
}

}  // namespace orvanta
