// Paths on Windows: UTF-16 names as UTF-8, a lone surrogate as the three bytes of its value.
#include "path_text.h"

#include <orvanta/text.h>

namespace orvanta::scan {

std::u16string PathText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b0 = byte(i);
    std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    char32_t c = length == 1 ? b0 : length == 2 ? b0 & 0x1Fu : length == 3 ? b0 & 0x0Fu : b0 & 0x07u;
    if (length == 0 || i + length > bytes.size()) length = 0;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    // Bytes that no name gives become U+FFFD, one at a time.
    if (length == 0 || c > 0x10FFFF) {
      text.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(c));
    }
    i += length;
  }
  return text;
}

std::string PathBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      AppendUtf8(bytes, 0x10000 + ((c - 0xD800u) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else {
      AppendUtf8(bytes, c);  // a lone surrogate keeps its value's three bytes
    }
  }
  return bytes;
}

}  // namespace orvanta::scan
