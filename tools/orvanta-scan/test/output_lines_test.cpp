// Tests of the text, standard-error and JSON lines of each kind of result.
#include "output_lines.h"

#include <orvanta/boxes.h>
#include <orvanta/header.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <ostream>

namespace orvanta::scan {
namespace {

using test::CaseName;
using test::Printable;

// Output lines for each kind of result.

struct FormatCase {
  std::string name;
  FileResult result;
  std::optional<std::string> text;
  std::optional<std::string> error;
  std::string json;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Formats) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(TextLine(c.result), c.text);
  EXPECT_EQ(ErrorLine(c.result), c.error);
  EXPECT_EQ(Printable(JsonLine(c.result)), Printable(c.json));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatTest,
    testing::Values(
        FormatCase{"Inspected",
                   {"d/logo.ai", true, u"Adobe 24.0", u"24.1.2", std::nullopt, std::nullopt, {}},
                   "d/logo.ai\tAdobe 24.0\t24.1.2\n",
                   std::nullopt,
                   "{\"path\":\"d/logo.ai\",\"found\":true,\"fileVersion\":\"Adobe 24.0\","
                   "\"creatorVersion\":\"24.1.2\",\"error\":null}\n"},
        FormatCase{"EmptyTexts",
                   {"a.eps", true, u"", u"", std::nullopt, std::nullopt, {}},
                   "a.eps\t\t\n",
                   std::nullopt,
                   "{\"path\":\"a.eps\",\"found\":true,\"fileVersion\":\"\",\"creatorVersion\":\"\","
                   "\"error\":null}\n"},
        // The window's 不明 belongs to the text output; JSON says found:false with nulls.
        FormatCase{"NoHeader",
                   {"plain.eps", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}},
                   "plain.eps\t不明\t不明\n",
                   std::nullopt,
                   "{\"path\":\"plain.eps\",\"found\":false,\"fileVersion\":null,"
                   "\"creatorVersion\":null,\"error\":null}\n"},
        FormatCase{"MissingLineTwoKeepsFileVersionInJson",
                   {"two.ai", true, u"Tool 1.0", std::nullopt, MissingLineMessage(2), std::nullopt, {}},
                   std::nullopt,
                   "two.ai: リストのインデックスが範囲を超えています (2)\n",
                   "{\"path\":\"two.ai\",\"found\":true,\"fileVersion\":\"Tool 1.0\","
                   "\"creatorVersion\":null,\"error\":\"リストのインデックスが範囲を超えています (2)\"}\n"},
        FormatCase{"Refused",
                   {"notes.txt", false, std::nullopt, std::nullopt, std::u16string(kRefusalMessage), std::nullopt, {}},
                   std::nullopt,
                   "notes.txt: .aiファイル又は.epsファイルをドロップしてください\n",
                   "{\"path\":\"notes.txt\",\"found\":false,\"fileVersion\":null,\"creatorVersion\":null,"
                   "\"error\":\".aiファイル又は.epsファイルをドロップしてください\"}\n"},
        // Text output escapes what is not UTF-8 or is a control, reversibly; JSON must stay
        // valid UTF-8.
        FormatCase{"NonUtf8PathAndLoneSurrogateText",
                   {"\xff\tx.ai", true, std::u16string{u'v', char16_t{0xDC00}}, u"c\"", std::nullopt, std::nullopt, {}},
                   "\\xff\\tx.ai\tv\\udc00\tc\"\n",
                   std::nullopt,
                   "{\"path\":\"\xef\xbf\xbd\\tx.ai\",\"found\":true,\"fileVersion\":\"v\xef\xbf\xbd\","
                   "\"creatorVersion\":\"c\\\"\",\"error\":null}\n"},
        // An escape sequence in a header, or a line break in a file name, never reaches the
        // terminal as such.
        FormatCase{"ControlCharactersInTextsAndNames",
                   {"a\nb.ai", true, u"\x1B]0;owned\x07x", u"\u009B2J", std::nullopt, std::nullopt, {}},
                   "a\\nb.ai\t\\u001b]0;owned\\u0007x\t\\u009b2J\n",
                   std::nullopt,
                   "{\"path\":\"a\\nb.ai\",\"found\":true,\"fileVersion\":\"\\u001b]0;owned\\u0007x\","
                   "\"creatorVersion\":\"\\u009b2J\",\"error\":null}\n"},
        FormatCase{"ControlCharactersInErrors",
                   {"x\x1B[2J.ai", false, std::nullopt, std::nullopt, u"ファイル /x\x1B[2J.ai は開けません。 ", std::nullopt, {}},
                   std::nullopt,
                   "x\\u001b[2J.ai: ファイル /x\\u001b[2J.ai は開けません。 \n",
                   "{\"path\":\"x\\u001b[2J.ai\",\"found\":false,\"fileVersion\":null,\"creatorVersion\":null,"
                   "\"error\":\"ファイル /x\\u001b[2J.ai は開けません。 \"}\n"}),
    CaseName());

TEST(CodePageWarning, ShowsTheSettingEscapedAndQuoted) {
  // The setting is outside input: it must not reach the terminal raw, and a blank or a tab that
  // made it unusable must show.
  EXPECT_EQ(CodePageWarning("9\x1b[2J\n\xff"),
            "orvanta-scan: ORVANTA_CODEPAGE='9\\u001b[2J\\n\\xff' names no code page this system "
            "decodes headers with; the locale's is used\n");
  EXPECT_EQ(CodePageWarning("932 "),
            "orvanta-scan: ORVANTA_CODEPAGE='932 ' names no code page this system "
            "decodes headers with; the locale's is used\n");
  EXPECT_EQ(CodePageWarning(" \t932"),
            "orvanta-scan: ORVANTA_CODEPAGE=' \\t932' names no code page this system "
            "decodes headers with; the locale's is used\n");
}

}  // namespace
}  // namespace orvanta::scan
