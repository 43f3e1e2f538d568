// Fuzz target: the command-line split, checked against a plain, character-by-character reading.
#include "reference.h"

#include <platform/command_line.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Separators and quotation marks (twice, so that they come up often), the reverse solidus, and
// characters that look like blanks but are none (above U+0020).
constexpr char16_t kAlphabet[] = {
    u' ',      u'"',      u'"',      u'\t',     u'\\',     u'a',      u'b',      u'.',
    u'\n',     u'\r',     u'\x01',   u'\x1F',   u'!',      u'\x7F',   u'\u00A0', u'\u3000',
    u'\uFEFF', u'\uFFFF', u'\0',     char16_t{0xD800}, char16_t{0xDC00}};

// Reads the line one code unit at a time. The line is a C string: it ends at its first NUL.
std::vector<std::u16string> Reference(const std::u16string& line) {
  std::u16string text;
  for (const char16_t c : line) {
    if (c == 0) break;
    text += c;
  }
  auto separator = [](char16_t c) { return c >= 1 && c <= 0x20; };

  std::vector<std::u16string> tokens;
  std::size_t i = 0;
  for (;;) {
    // Separators and pairs of quotation marks before a token are skipped, in any mix.
    for (;;) {
      while (i < text.size() && separator(text[i])) ++i;
      if (i + 1 < text.size() && text[i] == u'"' && text[i + 1] == u'"') {
        i += 2;
      } else {
        break;
      }
    }
    std::u16string token;
    bool inside = false;
    while (i < text.size()) {
      const char16_t c = text[i];
      if (c == u'"') {
        inside = !inside;
      } else if (separator(c) && !inside) {
        break;
      } else {
        token += c;
      }
      ++i;
    }
    if (token.empty()) break;
    tokens.push_back(token);
  }
  // The first token names the executable; the arguments are the ones after it.
  std::vector<std::u16string> arguments;
  for (std::size_t k = 1; k < tokens.size(); ++k) arguments.push_back(tokens[k]);
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses how the rest becomes a line: raw UTF-16, or one code unit of the
  // alphabet above per byte.
  if (size == 0) return 0;
  std::u16string line;
  if (data[0] % 2 == 0) {
    for (std::size_t i = 1; i + 1 < size; i += 2) {
      line += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
  } else {
    for (std::size_t i = 1; i < size; ++i) line += kAlphabet[data[i] % std::size(kAlphabet)];
  }
  orvanta::reference::Expect(orvanta::platform::SplitCommandLine(line) == Reference(line),
                             "SplitCommandLine");
  return 0;
}
