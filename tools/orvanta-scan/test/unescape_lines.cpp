// Reads orvanta-scan's escaped texts back for a script: each line of standard input, one shown
// name or text, becomes a line of the hexadecimal bytes it stands for (a name's bytes, or a
// text's UTF-8), or "-" when the line is nothing the escaping writes.
// Usage: orvanta_scan_unescape < SHOWN-LINES
#include "escape.h"
#include "path_text.h"

#include <cstdio>
#include <optional>
#include <string>

int main() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string input;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) input.append(buffer, n);
  std::string out;
  for (std::size_t start = 0; start < input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::optional<std::u16string> text = orvanta::scan::Unescaped(std::string_view(input).substr(start, end - start));
    if (text) {
      for (const char c : orvanta::scan::PathBytes(*text)) {
        out += kHex[static_cast<unsigned char>(c) >> 4];
        out += kHex[static_cast<unsigned char>(c) & 0xF];
      }
    } else {
      out += '-';
    }
    out += '\n';
    start = end + 1;
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
