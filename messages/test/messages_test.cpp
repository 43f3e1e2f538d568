// The programs' texts in the user's language, one suite for both systems: the catalog's Japanese
// under a Japanese locale or UI language, the source texts under any other.
#include <orvanta/messages.h>
#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using orvanta::Translated;

struct CatalogCase {
  std::string name;
  const char* source;
  std::string_view japanese;
};

void PrintTo(const CatalogCase& c, std::ostream* os) { *os << c.name; }

// Texts of the programs with what the Japanese catalog makes of them.
const CatalogCase kCatalogCases[] = {
    {"NoDisplay", "no display could be opened", "ディスプレイを開けません"},
    {"NoDisplayVariables", "no display is available (DISPLAY and WAYLAND_DISPLAY are not set)",
     "ディスプレイがありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)"},
    {"ErrorNotShown", "could not show an error", "エラーを表示できません"},
    {"Pattern", "Usage: %1", "使い方: %1"},
    {"Lines", "with -r, inspect N files at a time (default: one per\nprocessor); the output keeps the same order",
     "-r とともに、N 個のファイルを同時に調べます (既定は\nプロセッサー一つにつき一つ)。出力の順は変わりません"},
};

class InJapanese : public testing::TestWithParam<CatalogCase> {};
class InEnglish : public testing::TestWithParam<CatalogCase> {};

TEST_P(InJapanese, GivesTheCatalogsText) {
  EXPECT_EQ(std::string_view(Translated(GetParam().source)), GetParam().japanese);
}

TEST_P(InEnglish, GivesTheSourceText) {
  EXPECT_EQ(std::string_view(Translated(GetParam().source)), GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(Catalog, InJapanese, testing::ValuesIn(kCatalogCases), orvanta::test::CaseName());
INSTANTIATE_TEST_SUITE_P(Catalog, InEnglish, testing::ValuesIn(kCatalogCases), orvanta::test::CaseName());

// A text the catalog lacks is given back as it is, in any language.
void ExpectUnknownTextKept() {
  const char* unknown = "a text that no catalog holds";
  EXPECT_EQ(Translated(unknown), unknown);
}
TEST(InJapanese, KeepsAnUnknownText) { ExpectUnknownTextKept(); }
TEST(InEnglish, KeepsAnUnknownText) { ExpectUnknownTextKept(); }

}  // namespace
