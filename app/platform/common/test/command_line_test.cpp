// The command-line split rule and the arguments taken from argv.
#include <platform/command_line.h>

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

namespace orvanta::platform {
namespace {

struct SplitCase {
  const char* name;
  std::u16string line;
  std::vector<std::u16string> arguments;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << ToUtf8(c.line); }

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheArgumentsAfterTheProgramsName) {
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandLineTest,
    testing::Values(
        SplitCase{"OneArgument", u"orvanta.exe C:\\work\\logo.ai", {u"C:\\work\\logo.ai"}},
        SplitCase{"QuotedPathWithBlanks", u"orvanta.exe \"C:\\My Files\\logo.ai\"", {u"C:\\My Files\\logo.ai"}},
        SplitCase{"UnquotedPathWithBlanks", u"orvanta.exe C:\\My Files\\logo.ai", {u"C:\\My", u"Files\\logo.ai"}},
        SplitCase{"QuotedProgramName", u"\"C:\\Program Files\\Orvanta\\orvanta.exe\" a.eps", {u"a.eps"}},
        SplitCase{"NoArgument", u"orvanta.exe", {}},
        SplitCase{"OnlyBlanks", u"orvanta.exe   \t  ", {}},
        SplitCase{"OnlyPairsOfQuotes", u"orvanta.exe \"\" \"\"\"\"", {}},
        SplitCase{"PairBeforeArgument", u"orvanta.exe \"\"a.ai", {u"a.ai"}},
        SplitCase{"PairInsideToken", u"orvanta.exe a\"\"b.ai", {u"ab.ai"}},
        SplitCase{"TwoArguments", u"orvanta.exe a.ai b.eps", {u"a.ai", u"b.eps"}},
        SplitCase{"ReverseSolidusBeforeClosingQuote", u"orvanta.exe \"C:\\dir\\\" x.ai", {u"C:\\dir\\", u"x.ai"}},
        SplitCase{"QuotedStretchInsideToken", u"orvanta.exe C:\\\"My Files\"\\a.ai", {u"C:\\My Files\\a.ai"}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", u"orvanta.exe \"C:\\a b.ai", {u"C:\\a b.ai"}},
        SplitCase{"SingleQuoteLast", u"orvanta.exe a.ai \"", {u"a.ai"}},
        SplitCase{"ControlCharactersSeparate", u"orvanta.exe\x01" u"a.ai\x1F" u"b.ai", {u"a.ai", u"b.ai"}},
        SplitCase{"LineEndsAtNul", std::u16string(u"orvanta.exe a.ai\0b.ai", 21), {u"a.ai"}},
        SplitCase{"NonAsciiArgument", u"orvanta.exe \u30ED\u30B4.ai", {u"\u30ED\u30B4.ai"}},
        SplitCase{"EmptyLine", u"", {}}),
    test::CaseName());

TEST(ArgumentsFromArgv, EndAtTheFirstEmptyArgument) {
  const char* with_empty[] = {"orvanta", "a.ai", "", "b.ai", nullptr};
  EXPECT_EQ(ArgumentsFromArgv(4, with_empty), (std::vector<std::u16string>{u"a.ai"}));
  const char* only_empty[] = {"orvanta", "", nullptr};
  EXPECT_TRUE(ArgumentsFromArgv(2, only_empty).empty());
  const char* none[] = {"orvanta", nullptr};
  EXPECT_TRUE(ArgumentsFromArgv(1, none).empty());
  const char* blanks[] = {"orvanta", "My Files/logo.ai", "x", nullptr};
  EXPECT_EQ(ArgumentsFromArgv(3, blanks), (std::vector<std::u16string>{u"My Files/logo.ai", u"x"}));
}

TEST(ArgumentsFromArgv, KeepBytesThatAreNotUtf8) {
  const char* argv[] = {"orvanta", "caf\xE9.ai", nullptr};
  const std::vector<std::u16string> arguments = ArgumentsFromArgv(2, argv);
  ASSERT_EQ(arguments.size(), 1u);
  EXPECT_EQ(arguments[0], u"caf\xDCE9.ai");
  EXPECT_EQ(NativeFromPath(arguments[0]), "caf\xE9.ai");
}

TEST(ParamStr, CountsFromOne) {
  SetParams({u"a.ai", u"b.eps"});
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), u"a.ai");
  EXPECT_EQ(ParamStr(2), u"b.eps");
  EXPECT_EQ(ParamStr(3), u"");
  SetParams({});
  EXPECT_EQ(ParamCount(), 0);
}

}  // namespace
}  // namespace orvanta::platform
