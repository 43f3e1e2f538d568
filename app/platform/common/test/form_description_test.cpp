// The form description reader and the style sheet reader, on the program's own files and on cases.
#include "form_description.h"
#include "style_sheet.h"

#include <orvanta/header.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#define ORVANTA_FORM_FILE ""
#define ORVANTA_STYLE_FILE ""
#endif

namespace orvanta::platform {
namespace {

// The program's own file: the resource it carries on Windows, the source file elsewhere.
std::string ProgramFile([[maybe_unused]] const wchar_t* type, [[maybe_unused]] const wchar_t* resource,
                        [[maybe_unused]] const char* path) {
#ifdef _WIN32
  HRSRC found = FindResourceW(nullptr, resource, type);
  if (found == nullptr) return {};
  const void* data = LockResource(LoadResource(nullptr, found));
  return {static_cast<const char*>(data), SizeofResource(nullptr, found)};
#else
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
#endif
}

#ifdef _WIN32
const wchar_t* const kRcData = MAKEINTRESOURCEW(10);
#else
const wchar_t* const kRcData = nullptr;
#endif

std::string FormFile() { return ProgramFile(kRcData, L"TFORM1", ORVANTA_FORM_FILE); }

struct ControlCase {
  const char* name;
  const char* className;
  FormRect geometry;
  std::u16string text;  // "text" of a label, "SimpleText" of a status bar
  bool readOnly;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class FormDescriptionControls : public testing::TestWithParam<std::pair<std::size_t, ControlCase>> {};

TEST_P(FormDescriptionControls, ComeInTheOrderOfCreationWithTheirDesign) {
  const FormDescription form = ParseFormDescription(FormFile());
  const auto& [index, expected] = GetParam();
  ASSERT_LT(index, form.controls.size());
  const WidgetDescription& control = form.controls[index];
  EXPECT_EQ(control.name, expected.name);
  EXPECT_EQ(control.className, expected.className);
  EXPECT_EQ(control.geometry, expected.geometry);
  const char* text_property = std::string_view(expected.className) == "QStatusBar" ? "SimpleText" : "text";
  EXPECT_EQ(control.Text(text_property).value_or(u""), expected.text);
  EXPECT_EQ(control.Flag("readOnly"), expected.readOnly);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramForm, FormDescriptionControls,
    testing::Values(
        std::pair{0u, ControlCase{"Label1", "QLabel", {127, 8, 52, 13}, u"ファイル名：", false}},
        std::pair{1u, ControlCase{"Label2", "QLabel", {94, 43, 85, 13}, u"ファイルバージョン：", false}},
        std::pair{2u, ControlCase{"Label3", "QLabel", {8, 70, 171, 13}, u"ファイルを作成したソフトのバージョン：", false}},
        std::pair{3u, ControlCase{"E_fn", "QLineEdit", {185, 8, 429, 21}, u"", true}},
        std::pair{4u, ControlCase{"E_Ver", "QLineEdit", {185, 40, 325, 21}, u"", true}},
        std::pair{5u, ControlCase{"E_Creator", "QLineEdit", {185, 67, 325, 21}, u"", true}},
        std::pair{6u, ControlCase{"StatusBar1", "QStatusBar", {0, 108, 621, 19},
                                  u"*.aiファイル又は*.epsファイルをドラッグドロップしてください", false}}),
    [](const auto& param) { return std::string(param.param.second.name); });

TEST(FormDescription, ReadsTheProgramsFormProperties) {
  const FormDescription form = ParseFormDescription(FormFile());
  EXPECT_EQ(form.formClass, "TForm1");
  EXPECT_EQ(form.form.name, "Form1");
  EXPECT_EQ(form.form.geometry, (FormRect{0, 0, 621, 127}));
  EXPECT_EQ(form.form.Text("windowTitle"), u"Illustrator®ファイルのファイルバージョン確認");
  EXPECT_EQ(form.form.Text("font"), u"Tahoma");
  EXPECT_EQ(form.form.Number("FontHeight", 0), -11);
  EXPECT_EQ(form.form.Text("BorderIcons"), u"biSystemMenu");
  EXPECT_EQ(form.form.Number("Timer1.Interval", 0), 50);
  EXPECT_FALSE(form.form.Flag("Timer1.Enabled"));
  EXPECT_EQ(form.controls.size(), 7u);
  EXPECT_EQ(form.tabOrder, (std::vector<std::string>{"E_fn", "E_Ver", "E_Creator"}));
  ASSERT_NE(form.Control("E_Ver"), nullptr);
  EXPECT_EQ(form.Control("E_Ver")->geometry.y, 40);
  EXPECT_EQ(form.Control("Timer1"), nullptr);
}

TEST(FormDescription, DecodesReferencesSectionsAndComments) {
  const FormDescription form = ParseFormDescription(
      "\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- a form -->\n<ui version=\"4.0\"><class>T&amp;Form</class>"
      "<widget class='QWidget' name=\"F\"><property name=\"windowTitle\"><string>a &lt;b&gt; &quot;c&quot; "
      "&apos;d&apos; &#x30D5;&#12449;</string></property>"
      "<!-- <widget class=\"QLabel\" name=\"Hidden\"/> -->"
      "<property name=\"n\"><number> 7</number></property>"
      "<widget class=\"QLabel\" name=\"L\"><property name=\"text\"><string><![CDATA[<x> & y]]></string></property></widget>"
      "<widget class=\"QLabel\" name=\"Empty\"/></widget></ui>\n<!-- end -->\n");
  EXPECT_EQ(form.formClass, "T&Form");
  EXPECT_EQ(form.form.Text("windowTitle"), u"a <b> \"c\" 'd' ファ");
  EXPECT_EQ(form.form.Number("n", -1), -1);  // blanks make no number
  ASSERT_EQ(form.controls.size(), 2u);
  EXPECT_EQ(form.controls[0].Text("text"), u"<x> & y");
  EXPECT_EQ(form.controls[1].name, "Empty");
  EXPECT_TRUE(form.controls[1].properties.empty());
}

struct MalformedCase {
  const char* name;
  std::string xml;
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class FormDescriptionMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(FormDescriptionMalformed, IsRefused) {
  EXPECT_THROW(ParseFormDescription(GetParam().xml), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FormDescriptionMalformed,
    testing::Values(
        MalformedCase{"Empty", ""},
        MalformedCase{"NoRoot", "<?xml version=\"1.0\"?>"},
        MalformedCase{"Unclosed", "<ui><widget class=\"QWidget\" name=\"F\">"},
        MalformedCase{"MismatchedEnd", "<ui><widget class=\"QWidget\" name=\"F\"></ui></widget>"},
        MalformedCase{"UnknownEntity", "<ui><widget class=\"QWidget\" name=\"&nbsp;\"/></ui>"},
        MalformedCase{"BadCharacterReference", "<ui><widget class=\"QWidget\" name=\"&#xD800;\"/></ui>"},
        MalformedCase{"UnquotedAttribute", "<ui><widget class=QWidget/></ui>"},
        MalformedCase{"TextAfterRoot", "<ui><widget class=\"QWidget\" name=\"F\"/></ui>x"},
        MalformedCase{"NotAForm", "<form><widget class=\"QWidget\" name=\"F\"/></form>"},
        MalformedCase{"NoTopWidget", "<ui><class>T</class></ui>"},
        MalformedCase{"LetterInRect", "<ui><widget class=\"QWidget\" name=\"F\"><property name=\"geometry\">"
                                      "<rect><x>1x</x></rect></property></widget></ui>"},
        MalformedCase{"NestedTooDeeply", std::string("<ui>") + [] {
                        std::string deep;
                        for (int i = 0; i < 100; ++i) deep += "<a>";
                        for (int i = 0; i < 100; ++i) deep += "</a>";
                        return deep;
                      }() + "</ui>"}),
    test::CaseName());

TEST(StyleSheet, TheProgramsStyleIsNamedAquaLightSlate) {
  const std::string sheet = ProgramFile(L"VCLSTYLE", L"AQUALIGHTSLATE", ORVANTA_STYLE_FILE);
  EXPECT_EQ(StyleSheetName(sheet), "Aqua Light Slate");
  EXPECT_EQ(StyleSheetColour(sheet, "QWidget", "background-color"), 0xe9eef2u);
  EXPECT_EQ(StyleSheetColour(sheet, "QLineEdit", "background-color"), 0xfbfdfeu);
}

TEST(StyleSheet, NameStandsInTheFirstLineComment) {
  EXPECT_EQ(StyleSheetName("/*  Deep Blue */\r\nQWidget {}"), "Deep Blue");
  EXPECT_EQ(StyleSheetName("/* Deep Blue */"), "Deep Blue");
  EXPECT_EQ(StyleSheetName("QWidget {}\n/* Deep Blue */"), std::nullopt);
  EXPECT_EQ(StyleSheetName("/* */\n"), std::nullopt);
  EXPECT_EQ(StyleSheetName(""), std::nullopt);
}

TEST(StyleSheet, ColourComesFromTheRuleWithExactlyThatSelector) {
  const std::string sheet =
      "/* S */\nQStatusBar QLabel { background-color: #010203; }\n"
      "QStatusBar {\n  color: #aabbcc; /* text */\n  background-color:#D5DEE5 ;\n}\n"
      "QLineEdit { border: 1px solid #9fb3c2; background-color: transparent; }\n";
  EXPECT_EQ(StyleSheetColour(sheet, "QStatusBar", "background-color"), 0xd5dee5u);
  EXPECT_EQ(StyleSheetColour(sheet, "QStatusBar", "color"), 0xaabbccu);
  EXPECT_EQ(StyleSheetColour(sheet, "QStatusBar QLabel", "background-color"), 0x010203u);
  EXPECT_EQ(StyleSheetColour(sheet, "QLineEdit", "background-color"), std::nullopt);  // not a colour
  EXPECT_EQ(StyleSheetColour(sheet, "QLineEdit", "border"), std::nullopt);
  EXPECT_EQ(StyleSheetColour(sheet, "QWidget", "color"), std::nullopt);
}

}  // namespace
}  // namespace orvanta::platform
