// Tests of the text escaping, its inverse and the JSON strings: tables, and round trips over every
// byte.
#include "escape.h"
#include "escape_test_support.h"
#include "inspect.h"
#include "output_lines.h"
#include "path_text.h"
#include "scan.h"

#include <orvanta/text.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace orvanta::scan {
namespace {

using test::CaseName;
using test::Printable;
using test_support::Back;
using test_support::Unsafe;

// JSON strings.

struct JsonCase {
  std::string name;
  std::u16string text;
  std::string json;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name << " -> " << Printable(c.json); }

class JsonStringTest : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, Escapes) { EXPECT_EQ(Printable(JsonString(GetParam().text)), Printable(GetParam().json)); }

INSTANTIATE_TEST_SUITE_P(
    Table, JsonStringTest,
    testing::Values(
        JsonCase{"Empty", u"", "\"\""},
        JsonCase{"Plain", u"Adobe Illustrator(R) 24.0", "\"Adobe Illustrator(R) 24.0\""},
        JsonCase{"QuoteAndBackslash", u"a\"b\\c", "\"a\\\"b\\\\c\""},
        JsonCase{"NamedControls", u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        JsonCase{"OtherControls", std::u16string(u"\u0001\u001f") + char16_t{0}, "\"\\u0001\\u001f\\u0000\""},
        // DEL and the C1 controls would drive a terminal; the solidus and U+00A0 stay.
        JsonCase{"DeleteAndC1Escaped", u"\u007f/\u0080\u009f\u00a0",
                 "\"\\u007f/\\u0080\\u009f\xc2\xa0\""},
        JsonCase{"Japanese", u"不明", "\"\xe4\xb8\x8d\xe6\x98\x8e\""},
        JsonCase{"SurrogatePair", u"\U0001F58A", "\"\xf0\x9f\x96\x8a\""},
        JsonCase{"LoneHighSurrogate", std::u16string{u'a', char16_t{0xD83D}, u'b'},
                 "\"a\xef\xbf\xbd" "b\""},
        JsonCase{"LoneHighSurrogateAtEnd", std::u16string{u'a', char16_t{0xD83D}},
                 "\"a\xef\xbf\xbd\""},
        JsonCase{"LoneLowSurrogate", std::u16string{char16_t{0xDC80}, u'.'},
                 "\"\xef\xbf\xbd.\""},
        JsonCase{"TwoHighSurrogates", std::u16string{char16_t{0xD800}, char16_t{0xD800}, char16_t{0xDC00}},
                 "\"\xef\xbf\xbd\xf0\x90\x80\x80\""}),
    CaseName());

// The terminal-safe escaping of text output and standard error.

struct EscapeCase {
  std::string name;
  std::u16string text;
  std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name << " -> " << Printable(c.shown); }

class EscapedTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedTest, ShowsTextSafelyAndReversibly) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(Printable(Escaped(c.text)), Printable(c.shown));
  EXPECT_EQ(Back(Escaped(c.text)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapedTest,
    testing::Values(
        EscapeCase{"Plain", u"Adobe Illustrator(R) 24.0", "Adobe Illustrator(R) 24.0"},
        EscapeCase{"Japanese", u"作図 2.0", "作図 2.0"},
        // On Windows the backslash separates a path's folders and stands for itself.
        EscapeCase{"Backslash", u"C:\\art\\x41.ai", BackslashSeparatesFolders() ? "C:\\art\\x41.ai" : "C:\\\\art\\\\x41.ai"},
        EscapeCase{"TabLineFeedReturn", u"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        EscapeCase{"TerminalTitle", u"-\x1B]2;PWNED\a.ai", "-\\u001b]2;PWNED\\u0007.ai"},
        EscapeCase{"Nul", std::u16string(1, u'\0'), "\\u0000"},
        EscapeCase{"DeleteAndC1", u"\u007f\u0080\u009b\u009f\u00a0", "\\u007f\\u0080\\u009b\\u009f\xc2\xa0"},
        EscapeCase{"BytesThatAreNotUtf8", std::u16string{char16_t{0xDCFF}, char16_t{0xDC80}}, "\\xff\\x80"},
        EscapeCase{"OtherLoneSurrogates", std::u16string{char16_t{0xD800}, u'a', char16_t{0xDC7F}},
                   "\\ud800a\\udc7f"},
        EscapeCase{"SurrogatePair", u"\U0001F58A", "\xf0\x9f\x96\x8a"},
        EscapeCase{"ReplacementCharacterStays", u"\uFFFD", "\xef\xbf\xbd"}),
    CaseName());

TEST(Unescaped, ReadsFormsInEitherCase) {
  EXPECT_EQ(Back("\\u001B\\u001b\\xFF\\xff"), (std::u16string{u'\x1b', u'\x1b', char16_t{0xDCFF}, char16_t{0xDCFF}}));
}

// What Escaped never writes has no text to come back to. Where a backslash stands for itself
// (Windows), one that starts no form is itself.
TEST(Unescaped, RefusesWhatEscapedNeverWrites) {
  for (const std::string_view shown : {"raw \xff byte", "\xed\xb2\x80"}) {
    EXPECT_EQ(Unescaped(shown), std::nullopt) << Printable(std::string(shown));
  }
  for (const std::string_view shown : {"a\\", "\\q", "\\x8", "\\x41", "\\xzz", "\\u00", "\\u12g4"}) {
    const std::optional<std::u16string> itself = PathText(shown);
    EXPECT_EQ(Unescaped(shown), BackslashSeparatesFolders() ? itself : std::nullopt) << Printable(std::string(shown));
  }
}

TEST(EscapedHeaders, EveryByteOfAVersionComesBack) {
  // A header's bytes reach the text output decoded; each byte value a line can hold (all but
  // NUL, CR and LF, which end it) comes back from the output as the decoded text.
  for (const std::string charset : {"ISO-8859-1", "UTF-8"}) {
    for (int byte = 1; byte < 256; ++byte) {
      if (byte == '\r' || byte == '\n') continue;
      const std::string header = "%!PS-Adobe-3.0\n%%Creator: " + std::string(1, static_cast<char>(byte)) +
                                 "x\\\n%%AI8_CreatorVersion: \xc2\x9b" + std::string(1, static_cast<char>(byte)) + "\n";
      const HeaderInfo info = ScanBytes(std::as_bytes(std::span(header)), charset);
      ASSERT_TRUE(info.creatorVersion) << byte;
      const FileResult result{"h.ai", true, info.fileVersion, info.creatorVersion, std::nullopt, std::nullopt, {}};
      const std::string line = TextLine(result).value();
      // Three fields, two tabs, one line feed: nothing else in the line drives the terminal.
      const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
      ASSERT_NE(tab2, std::string::npos) << charset << " " << byte;
      const std::string version = line.substr(tab1 + 1, tab2 - tab1 - 1);
      const std::string creator = line.substr(tab2 + 1, line.size() - tab2 - 2);
      EXPECT_EQ(Unsafe(version) + Unsafe(creator), "") << charset << " " << byte;
      EXPECT_EQ(Back(version), *info.fileVersion) << charset << " " << byte;
      EXPECT_EQ(Back(creator), *info.creatorVersion) << charset << " " << byte;
    }
  }
}

}  // namespace
}  // namespace orvanta::scan
