// The code page that stands for the ANSI code page: from a locale's name, from the setting's
// text, and real double-byte headers decoded with it.
#include "code_page.h"
#include "scan.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

struct LocaleCase {
  const char* name;
  const char* locale;
  std::optional<unsigned> codePage;
};

void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << '"' << c.locale << "\" -> ";
  if (c.codePage) *os << *c.codePage; else *os << "none";
}

class LocaleCodePageTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleCodePageTest, IsTheCodePageWindowsGivesTheLanguage) {
  EXPECT_EQ(LocaleCodePage(GetParam().locale), GetParam().codePage);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleCodePageTest,
    testing::Values(
        LocaleCase{"JapaneseUtf8", "ja_JP.UTF-8", 932},
        LocaleCase{"JapaneseEucJp", "ja_JP.eucJP", 932},
        LocaleCase{"JapaneseLanguageOnly", "ja", 932},
        LocaleCase{"ChinaGbk", "zh_CN.GBK", 936},
        LocaleCase{"Singapore", "zh_SG.UTF-8", 936},
        LocaleCase{"Taiwan", "zh_TW.UTF-8", 950},
        LocaleCase{"HongKong", "zh_HK.UTF-8", 950},
        LocaleCase{"Macao", "zh_MO", 950},
        LocaleCase{"Korean", "ko_KR.UTF-8", 949},
        LocaleCase{"Thai", "th_TH.UTF-8", 874},
        LocaleCase{"Czech", "cs_CZ.UTF-8", 1250},
        LocaleCase{"Polish", "pl_PL.ISO-8859-2", 1250},
        LocaleCase{"Russian", "ru_RU.KOI8-R", 1251},
        LocaleCase{"Ukrainian", "uk_UA.UTF-8", 1251},
        LocaleCase{"English", "en_US.UTF-8", 1252},
        LocaleCase{"GermanEuroModifier", "de_DE@euro", 1252},
        LocaleCase{"Greek", "el_GR.UTF-8", 1253},
        LocaleCase{"Turkish", "tr_TR.UTF-8", 1254},
        LocaleCase{"Hebrew", "he_IL.UTF-8", 1255},
        LocaleCase{"Arabic", "ar_EG.UTF-8", 1256},
        LocaleCase{"Persian", "fa_IR", 1256},
        LocaleCase{"Lithuanian", "lt_LT.UTF-8", 1257},
        LocaleCase{"Vietnamese", "vi_VN", 1258},
        LocaleCase{"SerbianCyrillic", "sr_RS.UTF-8", 1251},
        LocaleCase{"SerbianLatin", "sr_RS.UTF-8@latin", 1250},
        LocaleCase{"UzbekLatin", "uz_UZ.UTF-8", 1254},
        LocaleCase{"UzbekCyrillic", "uz_UZ.UTF-8@cyrillic", 1251},
        // The C locale names no language; Windows writes Hindi and Georgian in Unicode only.
        LocaleCase{"C", "C", std::nullopt},
        LocaleCase{"CUtf8", "C.UTF-8", std::nullopt},
        LocaleCase{"Posix", "POSIX", std::nullopt},
        LocaleCase{"Empty", "", std::nullopt},
        LocaleCase{"Hindi", "hi_IN.UTF-8", std::nullopt},
        LocaleCase{"Georgian", "ka_GE.UTF-8", std::nullopt},
        // A language is matched whole, not by its first letters.
        LocaleCase{"JavaneseIsNotJapanese", "jv_ID", std::nullopt},
        LocaleCase{"LongerCodeIsNotJapanese", "jam_JM", std::nullopt},
        LocaleCase{"TerritoryAloneIsNoLanguage", "_JP.UTF-8", std::nullopt}),
    test::CaseName());

struct SettingCase {
  const char* name;
  const char* text;
  std::optional<unsigned> codePage;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ParseCodePageTest : public testing::TestWithParam<SettingCase> {};

TEST_P(ParseCodePageTest, TakesOnlyADecimalNumberOfACodePage) {
  EXPECT_EQ(ParseCodePage(GetParam().text), GetParam().codePage);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseCodePageTest,
    testing::Values(
        SettingCase{"ThreeDigits", "932", 932},
        SettingCase{"FourDigits", "1252", 1252},
        SettingCase{"Utf8", "65001", 65001},
        SettingCase{"LeadingZeros", "00936", 936},
        SettingCase{"One", "1", 1},
        SettingCase{"Zero", "0", std::nullopt},
        SettingCase{"AboveSixteenBits", "65536", std::nullopt},
        SettingCase{"SixDigits", "100932", std::nullopt},
        SettingCase{"Empty", "", std::nullopt},
        SettingCase{"Name", "CP932", std::nullopt},
        SettingCase{"Letters", "abc", std::nullopt},
        SettingCase{"Sign", "+932", std::nullopt},
        SettingCase{"Negative", "-932", std::nullopt},
        SettingCase{"Hexadecimal", "0x3A4", std::nullopt},
        SettingCase{"LeadingBlank", " 932", std::nullopt},
        SettingCase{"TrailingBlank", "932 ", std::nullopt},
        SettingCase{"InnerBlank", "93 2", std::nullopt}),
    test::CaseName());

TEST(LocaleCodePages, EachDecodesAsciiAsItselfSoThatTheSettingTakesIt) {
  // What the setting asks of a code page before it is used instead of the locale's.
  std::string ascii;
  std::u16string expected;
  for (int c = 0; c < 128; ++c) {
    ascii.push_back(static_cast<char>(c));
    expected.push_back(static_cast<char16_t>(c));
  }
  for (const unsigned code_page : LocaleCodePages()) {
    EXPECT_EQ(DecodeBytes(ascii, CodePageCharset(code_page)), expected) << code_page;
  }
}

TEST(CodePageCharset, IsTheConvertersName) {
  EXPECT_EQ(CodePageCharset(932), "CP932");
  EXPECT_EQ(CodePageCharset(1252), "CP1252");
  EXPECT_EQ(CodePageCharset(65001), "UTF-8");
}

struct HeaderCase {
  const char* name;
  const char* locale;
  std::string title;  // the bytes after "%%Title: ", as the system's programs write them
  std::u16string expected;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.locale << ": " << test::Printable(std::string_view(c.title));
}

class DoubleByteHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(DoubleByteHeaderTest, ReadsAsTheLanguagesWindowsWroteIt) {
  const std::optional<unsigned> code_page = LocaleCodePage(GetParam().locale);
  ASSERT_TRUE(code_page);
  const std::string image = "%!PS-Adobe-3.0\r\n%%Title: " + GetParam().title +
                            "\r\n%%Creator: Adobe Illustrator(R) 24.0\r\n" + std::string(40, ' ');
  const HeaderInfo info = ScanBytes(test::Bytes(image), CodePageCharset(*code_page));
  ASSERT_TRUE(info.fileVersion);
  EXPECT_EQ(test::Printable(*info.fileVersion), test::Printable(GetParam().expected));
}

// The bytes were made with iconv from UTF-8. Each case holds a character that only the Windows
// form of its character set has: U+FF5E and U+2460 in CP932 (Shift_JIS proper has neither),
// U+5803 outside GB 2312, U+7881 in Big5's Windows extension, U+B620 outside EUC-KR. Line 1 is
// "%%Title: " and the title; its first 11 units go, so the title's first two characters go too.
INSTANTIATE_TEST_SUITE_P(
    Headers, DoubleByteHeaderTest,
    testing::Values(
        HeaderCase{"ShiftJis", "ja_JP.UTF-8",
                   "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x91\xe8\x96\xbc\x81\x60\x87\x40",  // 日本語の題名～①
                   u"語の題名～①"},
        HeaderCase{"Gbk", "zh_CN.UTF-8", "\xbc\xf2\xcc\xe5\xd6\xd0\xce\xc4\x88\xd2",  // 简体中文堃
                   u"中文堃"},
        HeaderCase{"Big5", "zh_TW.UTF-8", "\xc1\x63\xc5\xe9\xa4\xa4\xa4\xe5\xf9\xd6",  // 繁體中文碁
                   u"中文碁"},
        HeaderCase{"Uhc", "ko_KR.UTF-8", "\xc7\xd1\xb1\xb9\xbe\xee\x8c\x63",  // 한국어똠
                   u"어똠"}),
    test::CaseName());

}  // namespace
}  // namespace orvanta
