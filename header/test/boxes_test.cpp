// How an outcome fills the window's two boxes: the order, 不明, and the first missing line.
#include "test_support.h"

#include <orvanta/boxes.h>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

struct BoxesCase {
  const char* name;
  HeaderInfo info;
  BoxTexts boxes;
};

void PrintTo(const BoxesCase& c, std::ostream* os) { *os << c.name; }

class FillBoxesTest : public testing::TestWithParam<BoxesCase> {};

TEST_P(FillBoxesTest, FillsInOrderAndStopsAtTheFirstMissingLine) {
  const BoxTexts boxes = FillBoxes(GetParam().info);
  EXPECT_EQ(boxes.fileVersion, GetParam().boxes.fileVersion);
  EXPECT_EQ(boxes.creatorVersion, GetParam().boxes.creatorVersion);
  EXPECT_EQ(boxes.missingLine, GetParam().boxes.missingLine);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FillBoxesTest,
    testing::Values(
        BoxesCase{"NoHeader", {}, {u"不明", u"不明", std::nullopt}},
        BoxesCase{"BothLines", {true, u"Adobe Illustrator(R) 24.0", u"24.1.2"},
                  {u"Adobe Illustrator(R) 24.0", u"24.1.2", std::nullopt}},
        BoxesCase{"EmptyLines", {true, u"", u""}, {u"", u"", std::nullopt}},
        BoxesCase{"NoCreatorLine", {true, u"Tool 1.0", std::nullopt},
                  {u"Tool 1.0", std::nullopt, u"リストのインデックスが範囲を超えています (2)"}},
        BoxesCase{"NoFileVersionLine", {true, std::nullopt, std::nullopt},
                  {std::nullopt, std::nullopt, u"リストのインデックスが範囲を超えています (1)"}},
        // The lines come in order, so a creator line without a file-version line is never
        // scanned; the first missing line still decides.
        BoxesCase{"OnlyCreatorLine", {true, std::nullopt, u"24.1.2"},
                  {std::nullopt, std::nullopt, u"リストのインデックスが範囲を超えています (1)"}}),
    test::CaseName());

TEST(MissingLineMessage, NamesTheLineByItsIndex) {
  EXPECT_EQ(MissingLineMessage(0), u"リストのインデックスが範囲を超えています (0)");
  EXPECT_EQ(MissingLineMessage(12), u"リストのインデックスが範囲を超えています (12)");
}

}  // namespace
}  // namespace orvanta
