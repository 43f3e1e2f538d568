// The escaping of names on Windows: names are UTF-16, and any code unit may be one of them.
#include "escape.h"
#include "escape_test_support.h"
#include "path_text.h"

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <string>

namespace orvanta::scan {
namespace {

using test::Printable;
using test_support::Back;
using test_support::Unsafe;

TEST(EscapedNames, EveryCodeUnitComesBack) {
  // Every code unit, alone and before each kind of surrogate and a letter, is shown safely and
  // read back to the same name; a lone surrogate travels as the three bytes of its value.
  for (char32_t first = 0; first < 0x10000; ++first) {
    for (const char16_t second : {u'\0', char16_t{0xD800}, char16_t{0xDBFF}, char16_t{0xDC00}, char16_t{0xDFFF}, u'x'}) {
      std::u16string name = u"n";
      name.push_back(static_cast<char16_t>(first));
      if (second != u'\0') name.push_back(second);
      name += u".ai";
      const std::string bytes = PathBytes(name);
      const std::string shown = Escaped(bytes);
      ASSERT_EQ(Unsafe(shown), "") << Printable(bytes);
      ASSERT_EQ(Back(shown), name) << Printable(bytes) << " -> " << Printable(shown);
    }
  }
}

}  // namespace
}  // namespace orvanta::scan
