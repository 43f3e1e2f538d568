// How the escaping's tests read its output back, and tell what in it could drive a terminal.
#pragma once

#include "escape.h"
#include "path_text.h"

#include <orvanta/text.h>

#include <orvanta/test/cases.h>

#include <string>
#include <string_view>

namespace orvanta::scan::test_support {

// Returns Unescaped's text, or a mark that no text came back.
inline std::u16string Back(std::string_view shown) { return Unescaped(shown).value_or(u"<nothing>"); }

// Returns what in the text could drive a terminal: a byte that is not UTF-8, or a C0 control,
// DEL or a C1 control.
inline std::string Unsafe(std::string_view text) {
  std::string unsafe;
  for (const char16_t c : PathText(text)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xDC80 && c <= 0xDCFF)) {
      unsafe += orvanta::test::Printable(ToUtf8(std::u16string(1, c >= 0xDC80 && c <= 0xDCFF ? u'?' : c)));
    }
  }
  return unsafe;
}

}  // namespace orvanta::scan::test_support
