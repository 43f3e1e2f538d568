// The error box's text rule, a pure function of the portable core.
#include "failure_texts.h"

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string_view>

using namespace orvanta::platform;

namespace {

// A failure's message and the text the error box shows for it.
struct ErrorBoxTextCase {
  const char* name;
  std::u16string_view message;
  std::u16string_view shown;
};

constexpr std::array<ErrorBoxTextCase, 10> kErrorBoxTextCases{{
    {"Japanese", u"タイマーを取得できません", u"タイマーを取得できません."},
    {"Parenthesis", u"リストのインデックスが範囲を超えています (2)", u"リストのインデックスが範囲を超えています (2)"},
    {"Blank", u"開けません。 ", u"開けません。 "},
    {"BlankAfterDescription", u"開けません。 No such file ", u"開けません。 No such file "},
    {"FullStop", u"done.", u"done."},
    {"Latin", u"abc", u"abc."},
    {"Digit", u"9", u"9."},
    {"Solidus", u"a/", u"a/."},
    {"Hyphen", u"a-", u"a-"},
    {"Empty", u"", u""},
}};

void PrintTo(const ErrorBoxTextCase& c, std::ostream* os) { *os << c.name; }

class ErrorBoxTextRule : public testing::TestWithParam<ErrorBoxTextCase> {};

TEST_P(ErrorBoxTextRule, GetsAFullStopAfterACodeUnitAboveIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxTextRule, testing::ValuesIn(kErrorBoxTextCases), orvanta::test::CaseName());

}  // namespace
