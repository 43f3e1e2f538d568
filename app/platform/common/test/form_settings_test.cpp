// What a form's description means, read once for both backends: font, frame, timers, status text.
#include "form_settings.h"
#include "style_sheet.h"

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <string>

namespace orvanta::platform {
namespace {

// A form with the given properties, and a status bar with the given ones.
FormDescription Form(const std::string& properties, const std::string& bar_properties = "") {
  return ParseFormDescription(R"(<ui version="4.0"><class>TForm9</class><widget class="QWidget" name="Form9">)" +
                              properties + R"(<widget class="QStatusBar" name="Bar">)" + bar_properties +
                              "</widget></widget></ui>");
}

std::string Property(const std::string& name, const std::string& value) {
  return R"(<property name=")" + name + R"(" stdset="0">)" + value + "</property>";
}

struct SettingsCase {
  const char* name;
  std::string properties;
  FormSettings form;
  TimerSettings timer;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class FormSettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(FormSettingsTest, MeanTheSameForEveryBackend) {
  const FormDescription description = Form(GetParam().properties);
  EXPECT_EQ(FormSettingsOf(description.form), GetParam().form);
  EXPECT_EQ(TimerSettingsOf(description.form, "Timer1"), GetParam().timer);
}

const BorderIcons kAllIcons{true, true, true};

INSTANTIATE_TEST_SUITE_P(
    Properties, FormSettingsTest,
    testing::Values(
        SettingsCase{"NoneGivesTheDesignFontAllButtonsAndAStoppedSecondTimer", "",
                     {{-11, u"Tahoma"}, kAllIcons}, {1000, false}},
        SettingsCase{"FontHeightAndFamily",
                     Property("FontHeight", "<number>13</number>") +
                         R"(<property name="font"><font><family>Verdana</family></font></property>)",
                     {{13, u"Verdana"}, kAllIcons}, {1000, false}},
        SettingsCase{"FamilyAloneKeepsTheDesignHeight",
                     R"(<property name="font"><font><family>Verdana</family></font></property>)",
                     {{-11, u"Verdana"}, kAllIcons}, {1000, false}},
        SettingsCase{"BorderIcons", Property("BorderIcons", "<string>biSystemMenu,biMaximize</string>"),
                     {{-11, u"Tahoma"}, {true, false, true}}, {1000, false}},
        SettingsCase{"TimerOfTheGivenName",
                     Property("Timer1.Interval", "<number>50</number>") + Property("Timer1.Enabled", "<bool>true</bool>") +
                         Property("Timer2.Interval", "<number>7</number>"),
                     {{-11, u"Tahoma"}, kAllIcons}, {50, true}},
        SettingsCase{"OtherTimersAreNotThisOne",
                     Property("Timer2.Interval", "<number>7</number>") + Property("Timer2.Enabled", "<bool>true</bool>"),
                     {{-11, u"Tahoma"}, kAllIcons}, {1000, false}},
        SettingsCase{"IntervalThatIsNoNumberKeepsTheDefault",
                     Property("Timer1.Interval", "<string>fast</string>") + Property("Timer1.Enabled", "<bool>True</bool>"),
                     {{-11, u"Tahoma"}, kAllIcons}, {1000, false}}),
    test::CaseName());

TEST(FormSettings, StatusTextIsTheBarsSimpleText) {
  EXPECT_EQ(StatusTextOf(*Form("", Property("SimpleText", "<string>ドロップ &amp; 待つ</string>")).Control("Bar")),
            u"ドロップ & 待つ");
  EXPECT_EQ(StatusTextOf(*Form("").Control("Bar")), u"");
}

TEST(StyleSheet, IsNamedInEitherLetterCase) {
  const std::string sheet = "/* Aqua Light Slate */\nQWidget {}";
  EXPECT_TRUE(StyleSheetIsNamed(sheet, u"Aqua Light Slate"));
  EXPECT_TRUE(StyleSheetIsNamed(sheet, u"AQUA LIGHT SLATE"));
  EXPECT_TRUE(StyleSheetIsNamed(sheet, u"aqua light slate"));
  EXPECT_FALSE(StyleSheetIsNamed(sheet, u"AquaLightSlate"));
  EXPECT_FALSE(StyleSheetIsNamed(sheet, u"Aqua Light Slat"));
  EXPECT_FALSE(StyleSheetIsNamed(sheet, u""));
  EXPECT_FALSE(StyleSheetIsNamed("QWidget {}", u""));  // a sheet without a name is never chosen
  EXPECT_TRUE(StyleSheetIsNamed("/* Ärger */", u"Ärger"));
}

}  // namespace
}  // namespace orvanta::platform
