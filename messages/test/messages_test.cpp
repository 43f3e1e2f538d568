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
    {"Lines",
     "In text output and on standard error, names and texts are escaped so that they\n"
     "read back exactly and cannot drive the terminal:",
     "テキスト出力と標準エラー出力では、名前と文言を、そのまま読み戻せて端末を\n"
     "操作できない形にエスケープします:"},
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
