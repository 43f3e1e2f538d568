// UTF-8 that keeps lone surrogates: every UTF-16 name survives the trip through bytes.
#include <orvanta/text.h>

#include <gtest/gtest.h>

#include <string>

namespace orvanta {
namespace {

TEST(Utf8KeepingSurrogatesTest, EveryUtf16TextComesBackUnchanged) {
  const std::u16string texts[] = {
      u"",       u"plain.ai",         u"日本語.eps",        u"\U0001F600.ai",
      u"\xD800", u"lone\xD800.ai",    u"\xDC80\xDCFF",      u"\xDC00\xD800",  // a low then a high: two lone
  };
  for (const std::u16string& text : texts) {
    EXPECT_EQ(TextFromUtf8KeepingSurrogates(Utf8KeepingSurrogates(text)), text);
  }
}

TEST(Utf8KeepingSurrogatesTest, ALoneSurrogateIsTheThreeBytesOfItsValue) {
  EXPECT_EQ(Utf8KeepingSurrogates(u"a\xD800"), "a\xED\xA0\x80");
  EXPECT_EQ(Utf8KeepingSurrogates(u"\U0001F600"), "\xF0\x9F\x98\x80");  // a pair stays one character
}

TEST(Utf8KeepingSurrogatesTest, BytesThatAreNoSuchUtf8AreReplacementsOneAtATime) {
  EXPECT_EQ(TextFromUtf8KeepingSurrogates("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(TextFromUtf8KeepingSurrogates("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(TextFromUtf8KeepingSurrogates("\xE6\x97"), u"\uFFFD\uFFFD");  // cut short
}

}  // namespace
}  // namespace orvanta
