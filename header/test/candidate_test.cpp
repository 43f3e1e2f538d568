// The file-name rule over the table of paths it must accept and refuse.
#include "test_support.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

struct CandidateCase {
  const char* name;
  std::u16string path;
  bool accepted;
};

void PrintTo(const CandidateCase& c, std::ostream* os) {
  *os << test::Printable(c.path) << " -> " << (c.accepted ? "accepted" : "refused");
}

class IsCandidateFileTest : public testing::TestWithParam<CandidateCase> {};

TEST_P(IsCandidateFileTest, DecidesByTheLastExtension) {
  EXPECT_EQ(IsCandidateFile(GetParam().path), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IsCandidateFileTest,
    testing::Values(
        CandidateCase{"Ai", u"C:\\work\\logo.ai", true},
        CandidateCase{"MixedCaseEps", u"C:\\work\\LOGO.Eps", true},
        CandidateCase{"UpperAi", u"/home/u/LOGO.AI", true},
        CandidateCase{"LastOfTwoExtensions", u"C:\\work\\logo.tar.eps", true},
        CandidateCase{"BackupOfAi", u"C:\\work\\logo.ai.bak", false},
        CandidateCase{"LongerExtension", u"C:\\work\\logo.aix", false},
        CandidateCase{"ShorterExtension", u"C:\\work\\logo.a", false},
        CandidateCase{"EpsfIsNotEps", u"C:\\work\\logo.epsf", false},
        CandidateCase{"NoExtension", u"C:\\work\\logo", false},
        CandidateCase{"EndsInFullStop", u"C:\\work\\logo.", false},
        CandidateCase{"FullStopOnlyInFolder", u"C:\\work.ai\\logo", false},
        CandidateCase{"SolidusSeparator", u"C:/work/logo.ai", true},
        CandidateCase{"SolidusIsNoDelimiter", u"C:/work.old/logo", false},
        CandidateCase{"SolidusInsideExtension", u"/home/u/work.ai/logo", false},
        CandidateCase{"DriveColon", u"C:logo.eps", true},
        CandidateCase{"TrailingBlank", u"logo.ai ", false},
        CandidateCase{"FullWidthLetters", u"logo.\uFF41\uFF49", false},
        CandidateCase{"TextBehindColon", u"logo.ai:part", false},
        CandidateCase{"WholeNameIsExtension", u"C:\\work\\.ai", true},
        CandidateCase{"BareExtension", u".eps", true},
        CandidateCase{"EmptyPath", u"", false},
        CandidateCase{"AccentedLetter", u"logo.\u00E0i", false},
        CandidateCase{"DottedTurkishI", u"logo.a\u0130", false},
        CandidateCase{"JapaneseName", u"/home/u/\u30ED\u30B4.Ai", true},
        CandidateCase{"LoneSurrogateBeforeExtension", u"/x/\xDC80.eps", true}),
    test::CaseName());

}  // namespace
}  // namespace orvanta
