// The layout rules both backends follow: the frame's buttons and the labels' font and place.
#include "form_rules.h"

#include <orvanta/header.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::platform {
namespace {

struct IconsCase {
  const char* name;
  std::optional<std::u16string> property;
  BorderIcons icons;
};

void PrintTo(const IconsCase& c, std::ostream* os) { *os << c.name; }

class BorderIconsTest : public testing::TestWithParam<IconsCase> {};

TEST_P(BorderIconsTest, GivesTheListedButtons) {
  EXPECT_EQ(ParseBorderIcons(GetParam().property), GetParam().icons);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, BorderIconsTest,
    testing::Values(IconsCase{"Absent", std::nullopt, {true, true, true}},
                    IconsCase{"Empty", u"", {false, false, false}},
                    IconsCase{"SystemMenuOnly", u"biSystemMenu", {true, false, false}},
                    IconsCase{"All", u"biSystemMenu,biMinimize,biMaximize", {true, true, true}},
                    IconsCase{"AnyOrder", u"biMaximize,biSystemMenu", {true, false, true}},
                    IconsCase{"EmptyItems", u",biMinimize,,", {false, true, false}},
                    IconsCase{"BlanksAreNotTrimmed", u"biSystemMenu, biMinimize", {true, false, false}},
                    IconsCase{"LetterCaseCounts", u"bisystemmenu", {false, false, false}},
                    IconsCase{"UnknownNames", u"biHelp,biSystemMenuX", {false, false, false}}),
    test::CaseName());

struct FitCase {
  const char* name;
  FormRect designed;
  int design;
  int units;  // the caption is `units` pixels wide per pixel of font size
  LabelFit fit;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitLabelTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitLabelTest, KeepsTheRightEdgeAndShrinksOnlyPastTheLeftEdge) {
  const int units = GetParam().units;
  EXPECT_EQ(FitLabel(GetParam().designed, GetParam().design, [&](int size) { return size * units; }),
            GetParam().fit);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, FitLabelTest,
    testing::Values(FitCase{"NarrowerKeepsTheDesign", {127, 8, 52, 13}, 11, 4, {11, {127, 8, 52, 13}}},
                    FitCase{"ExactlyAsDesigned", {94, 43, 88, 13}, 11, 8, {11, {94, 43, 88, 13}}},
                    FitCase{"WiderGrowsToTheLeft", {94, 43, 85, 13}, 11, 9, {11, {80, 43, 99, 13}}},
                    FitCase{"GrowsUpToTheLeftEdge", {8, 70, 171, 13}, 11, 16, {11, {3, 70, 176, 13}}},
                    FitCase{"ReachesTheLeftEdgeExactly", {8, 70, 168, 13}, 11, 16, {11, {0, 70, 176, 13}}},
                    FitCase{"PastTheEdgeShrinksAsLittleAsNeeded", {8, 70, 171, 13}, 11, 17, {10, {8, 70, 171, 13}}},
                    FitCase{"ShrinksUntilItFitsFromTheEdge", {8, 70, 92, 13}, 11, 14, {7, {2, 70, 98, 13}}},
                    FitCase{"NoneFitsStopsAtSeven", {8, 70, 92, 13}, 11, 30, {7, {-110, 70, 210, 13}}},
                    FitCase{"DesignBelowSevenStays", {8, 70, 92, 13}, 5, 30, {5, {-50, 70, 150, 13}}},
                    FitCase{"DesignedPastTheEdgeKeepsItsWidth", {-10, 0, 50, 13}, 11, 4, {11, {-10, 0, 50, 13}}}),
    test::CaseName());

TEST(FitLabel, MeasuresFromTheDesignDownAndStopsAtTheFirstThatFits) {
  std::vector<int> measured;
  const LabelFit fit = FitLabel({8, 70, 92, 13}, 11, [&](int size) {
    measured.push_back(size);
    return size * 11;
  });
  EXPECT_EQ(fit.size, 9);
  EXPECT_EQ(measured, (std::vector<int>{11, 10, 9}));
}

struct RectCase {
  const char* name;
  FormRect designed;
  int fontHeight;
  FormRect placed;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class LabelRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(LabelRectTest, GrowsAroundTheMiddleOnlyForATallerFont) {
  EXPECT_EQ(LabelRect(GetParam().designed, GetParam().fontHeight), GetParam().placed);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, LabelRectTest,
    testing::Values(RectCase{"Shorter", {8, 70, 171, 13}, 11, {8, 70, 171, 13}},
                    RectCase{"SameHeight", {8, 70, 171, 13}, 13, {8, 70, 171, 13}},
                    RectCase{"TallerByTwo", {8, 70, 171, 13}, 15, {8, 69, 171, 15}},
                    RectCase{"TallerByOne", {8, 70, 171, 12}, 13, {8, 70, 171, 13}},
                    RectCase{"MuchTaller", {94, 43, 85, 13}, 21, {94, 39, 85, 21}}),
    test::CaseName());

}  // namespace
}  // namespace orvanta::platform
