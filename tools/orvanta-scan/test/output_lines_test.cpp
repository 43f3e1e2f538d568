// Tests of the text, standard-error and JSON lines of each kind of result.
#include "output_lines.h"

#include "escape.h"
#include "scan_test_system.h"

#include <orvanta/boxes.h>
#include <orvanta/header.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <ostream>

namespace orvanta::scan {
namespace {

using test::CaseName;
using test::Printable;
using test_support::ByteFF;

// Output lines for each kind of result.

struct FormatCase {
  std::string name;
  FileResult result;
  std::optional<std::string> text;
  std::optional<std::string> error;
  std::string json;
  std::string csv;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

FileResult Result(std::string path, bool found, std::optional<std::u16string> file_version,
                  std::optional<std::u16string> creator_version, std::optional<std::u16string> error,
                  std::optional<ErrorKind> kind = std::nullopt, std::vector<MemberName> entry = {}) {
  return {std::move(path), found, std::move(file_version), std::move(creator_version), std::move(error), kind,
          std::move(entry)};
}

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Formats) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(TextLine(c.result), c.text);
  EXPECT_EQ(ErrorLine(c.result), c.error);
  EXPECT_EQ(Printable(JsonLine(c.result)), Printable(c.json));
  EXPECT_EQ(Printable(CsvLine(c.result)), Printable(c.csv));
}

// What every object of a file (not an archive's member) has after its path.
const std::string kFileOnly = ",\"entry\":null,\"entryBytes\":null";

INSTANTIATE_TEST_SUITE_P(
    Table, FormatTest,
    testing::Values(
        FormatCase{"Inspected",
                   Result("d/logo.ai", true, u"Adobe 24.0", u"24.1.2", std::nullopt),
                   "d/logo.ai\tAdobe 24.0\t24.1.2\n",
                   std::nullopt,
                   "{\"path\":\"d/logo.ai\",\"pathBytes\":null" + kFileOnly +
                       ",\"found\":true,\"fileVersion\":\"Adobe 24.0\","
                       "\"creatorVersion\":\"24.1.2\",\"error\":null,\"errorKind\":null}\n",
                   "d/logo.ai,,true,Adobe 24.0,24.1.2,,\r\n"},
        FormatCase{"EmptyTexts",
                   Result("a.eps", true, u"", u"", std::nullopt),
                   "a.eps\t\t\n",
                   std::nullopt,
                   "{\"path\":\"a.eps\",\"pathBytes\":null" + kFileOnly +
                       ",\"found\":true,\"fileVersion\":\"\",\"creatorVersion\":\"\","
                       "\"error\":null,\"errorKind\":null}\n",
                   "a.eps,,true,,,,\r\n"},
        // The window's 不明 belongs to the text output; JSON says found:false with nulls.
        FormatCase{"NoHeader",
                   Result("plain.eps", false, std::nullopt, std::nullopt, std::nullopt),
                   "plain.eps\t不明\t不明\n",
                   std::nullopt,
                   "{\"path\":\"plain.eps\",\"pathBytes\":null" + kFileOnly +
                       ",\"found\":false,\"fileVersion\":null,"
                       "\"creatorVersion\":null,\"error\":null,\"errorKind\":null}\n",
                   "plain.eps,,false,,,,\r\n"},
        FormatCase{"MissingLineTwoKeepsFileVersionInJson",
                   Result("two.ai", true, u"Tool 1.0", std::nullopt, MissingLineMessage(2), ErrorKind::kStringList),
                   std::nullopt,
                   "two.ai: リストのインデックスが範囲を超えています (2)\n",
                   "{\"path\":\"two.ai\",\"pathBytes\":null" + kFileOnly +
                       ",\"found\":true,\"fileVersion\":\"Tool 1.0\","
                       "\"creatorVersion\":null,\"error\":\"リストのインデックスが範囲を超えています (2)\","
                       "\"errorKind\":\"EStringListError\"}\n",
                   "two.ai,,true,Tool 1.0,,リストのインデックスが範囲を超えています (2),EStringListError\r\n"},
        FormatCase{"Refused",
                   Result("notes.txt", false, std::nullopt, std::nullopt, std::u16string(kRefusalMessage), ErrorKind::kRefused),
                   std::nullopt,
                   "notes.txt: .aiファイル又は.epsファイルをドロップしてください\n",
                   "{\"path\":\"notes.txt\",\"pathBytes\":null" + kFileOnly +
                       ",\"found\":false,\"fileVersion\":null,\"creatorVersion\":null,"
                       "\"error\":\".aiファイル又は.epsファイルをドロップしてください\",\"errorKind\":\"ERefused\"}\n",
                   "notes.txt,,false,,,.aiファイル又は.epsファイルをドロップしてください,ERefused\r\n"},
        // Text output escapes what is not UTF-8 or is a control, reversibly; JSON must stay
        // valid UTF-8, and keeps the path's exact bytes beside its text.
        FormatCase{"NonUtf8PathAndLoneSurrogateText",
                   Result(ByteFF() + "\tx.ai", true, std::u16string{u'v', char16_t{0xDC00}}, u"c\"", std::nullopt),
                   "\\xff\\tx.ai\tv\\udc00\tc\"\n",
                   std::nullopt,
                   "{\"path\":\"\xef\xbf\xbd\\tx.ai\",\"pathBytes\":\"" + Base64(ByteFF() + "\tx.ai") + "\"" + kFileOnly +
                       ",\"found\":true,\"fileVersion\":\"v\xef\xbf\xbd\","
                       "\"creatorVersion\":\"c\\\"\",\"error\":null,\"errorKind\":null}\n",
                   "\\xff\\tx.ai,,true,v\\udc00,\"c\"\"\",,\r\n"},
        // An escape sequence in a header, or a line break in a file name, never reaches the
        // terminal as such.
        FormatCase{"ControlCharactersInTextsAndNames",
                   Result("a\nb.ai", true, u"\x1B]0;owned\x07x", u"\u009B2J", std::nullopt),
                   "a\\nb.ai\t\\u001b]0;owned\\u0007x\t\\u009b2J\n",
                   std::nullopt,
                   "{\"path\":\"a\\nb.ai\",\"pathBytes\":null" + kFileOnly +
                       ",\"found\":true,\"fileVersion\":\"\\u001b]0;owned\\u0007x\","
                       "\"creatorVersion\":\"\\u009b2J\",\"error\":null,\"errorKind\":null}\n",
                   "a\\nb.ai,,true,\\u001b]0;owned\\u0007x,\\u009b2J,,\r\n"},
        FormatCase{"ControlCharactersInErrors",
                   Result("x\x1B[2J.ai", false, std::nullopt, std::nullopt, u"ファイル /x\x1B[2J.ai は開けません。 ",
                          ErrorKind::kOpen),
                   std::nullopt,
                   "x\\u001b[2J.ai: ファイル /x\\u001b[2J.ai は開けません。 \n",
                   "{\"path\":\"x\\u001b[2J.ai\",\"pathBytes\":null" + kFileOnly +
                       ",\"found\":false,\"fileVersion\":null,\"creatorVersion\":null,"
                       "\"error\":\"ファイル /x\\u001b[2J.ai は開けません。 \",\"errorKind\":\"EFOpenError\"}\n",
                   "x\\u001b[2J.ai,,false,,,ファイル /x\\u001b[2J.ai は開けません。 ,EFOpenError\r\n"},
        // A spreadsheet would run a text that starts like a formula: one ' marks it, and a text
        // that starts with ' itself.
        FormatCase{"FormulaLikeTextsAndCommas",
                   Result("=cmd.ai", true, u"+1,2", u"'q", std::nullopt),
                   "=cmd.ai\t+1,2\t'q\n",
                   std::nullopt,
                   "{\"path\":\"=cmd.ai\",\"pathBytes\":null" + kFileOnly +
                       ",\"found\":true,\"fileVersion\":\"+1,2\",\"creatorVersion\":\"'q\",\"error\":null,"
                       "\"errorKind\":null}\n",
                   "'=cmd.ai,,true,\"'+1,2\",''q,,\r\n"},
        // An archive's member: its names outermost first, the exact bytes of one that is not UTF-8.
        FormatCase{"Member",
                   Result("order.zip", true, u"Adobe 24.0", u"24.1.2", std::nullopt, std::nullopt,
                          {{u"inner.zip", "inner.zip"}, {u"ロゴ.ai", "\x83\x8d\x83\x53.ai"}}),
                   "order.zip\tAdobe 24.0\t24.1.2\tinner.zip\tロゴ.ai\n",
                   std::nullopt,
                   "{\"path\":\"order.zip\",\"pathBytes\":null,\"entry\":[\"inner.zip\",\"ロゴ.ai\"],"
                   "\"entryBytes\":[null,\"g42DUy5haQ==\"],\"found\":true,\"fileVersion\":\"Adobe 24.0\","
                   "\"creatorVersion\":\"24.1.2\",\"error\":null,\"errorKind\":null}\n",
                   "order.zip,\"inner.zip\nロゴ.ai\",true,Adobe 24.0,24.1.2,,\r\n"}),
    CaseName());

TEST(Base64, EncodesEveryLengthWithPadding) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  EXPECT_EQ(Base64("foob"), "Zm9vYg==");
  EXPECT_EQ(Base64("\xff\xfe\xfd\x00"), "//79");
  EXPECT_EQ(Base64(std::string("\xfb\xff\x00", 3)), "+/8A");
}

TEST(CsvHeader, IsTheByteOrderMarkAndTheColumns) {
  EXPECT_EQ(CsvHeader(), "\xEF\xBB\xBFpath,entry,found,fileVersion,creatorVersion,error,errorKind\r\n");
}

TEST(CodePageWarning, ShowsTheSettingEscapedAndQuoted) {
  // The setting is outside input: it must not reach the terminal raw, and a blank or a tab that
  // made it unusable must show.
  EXPECT_EQ(CodePageWarning("9\x1b[2J\n" + ByteFF()),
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
