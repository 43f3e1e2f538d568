// The escaping of names that only POSIX has: names are bytes, and any byte may be one of them.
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

TEST(EscapedNames, EveryByteAndPairOfBytesComesBack) {
  // Names are bytes: every byte value, alone and beside every other, is shown safely and read
  // back to the same bytes.
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string name = "n";
      name.push_back(static_cast<char>(first));
      if (second >= 0) name.push_back(static_cast<char>(second));
      name += ".ai";
      const std::string shown = Escaped(name);
      ASSERT_EQ(Unsafe(shown), "") << Printable(name);
      ASSERT_EQ(PathBytes(Back(shown)), name) << Printable(name) << " -> " << Printable(shown);
    }
  }
}

}  // namespace
}  // namespace orvanta::scan
