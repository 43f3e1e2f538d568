// The layout rules both backends follow: the frame's buttons and the labels' font and place.
#include "form_rules.h"

#include <orvanta/header.h>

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
    [](const auto& test) { return std::string(test.param.name); });

// Captions measured as one pixel per code unit and size step: a caption of n units is n * size wide.
int Advance(int size, std::u16string_view caption) { return size * static_cast<int>(caption.size()); }

struct FitCase {
  const char* name;
  int design;
  std::vector<LabelText> labels;
  int size;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FittingLabelSizeTest : public testing::TestWithParam<FitCase> {};

TEST_P(FittingLabelSizeTest, IsTheLargestAtWhichEveryCaptionFits) {
  EXPECT_EQ(FittingLabelSize(GetParam().design, GetParam().labels, &Advance), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, FittingLabelSizeTest,
    testing::Values(FitCase{"AllFitAtTheDesign", 11, {{u"abc", 33}, {u"ab", 40}}, 11},
                    FitCase{"WidestDecides", 11, {{u"abc", 30}, {u"abcd", 36}}, 9},
                    FitCase{"ExactWidthFits", 11, {{u"abcd", 40}}, 10},
                    FitCase{"NoneFitsStopsAtSeven", 11, {{u"abcdefghij", 10}}, 7},
                    FitCase{"SevenFitsExactly", 11, {{u"ab", 14}}, 7},
                    FitCase{"NoLabels", 11, {}, 11},
                    FitCase{"DesignBelowSevenStays", 5, {{u"abcdefghij", 1}}, 5}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FittingLabelSize, MeasuresEachCaptionAtEachSizeTriedFromTheDesignDown) {
  std::vector<std::pair<int, std::u16string>> measured;
  const std::vector<LabelText> labels{{u"ab", 19}, {u"c", 100}};
  const int size = FittingLabelSize(11, labels, [&](int candidate, std::u16string_view caption) {
    measured.emplace_back(candidate, std::u16string(caption));
    return Advance(candidate, caption);
  });
  EXPECT_EQ(size, 9);
  // The first caption that does not fit ends a size's measuring.
  const std::vector<std::pair<int, std::u16string>> expected{{11, u"ab"}, {10, u"ab"}, {9, u"ab"}, {9, u"c"}};
  EXPECT_EQ(measured, expected);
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
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace orvanta::platform
