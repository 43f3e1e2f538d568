// The marker search and the block-to-texts steps, over bytes in memory.
#include "marker_search.h"
#include "scan.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace orvanta {
namespace {

using test::Bytes;

const std::string kLatin1 = "ISO-8859-1";

struct SearchCase {
  const char* name;
  std::string image;
  std::optional<std::size_t> marker;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.image.size() << " bytes, marker ";
  if (c.marker) *os << "at " << *c.marker; else *os << "absent";
}

std::string Filler(std::size_t n) { return std::string(n, 'x'); }

class FindMarkerTest : public testing::TestWithParam<SearchCase> {};

// The piece sizes every table runs with after a first piece of every size: together they put a
// boundary at every offset of the marker, its block and the line breaks in it.
constexpr std::size_t kPieceSizes[] = {1, 16, 37, SIZE_MAX};

// Feeds `image` to a search as a first piece of `first` bytes, then pieces of `piece` bytes.
std::optional<std::uint64_t> FindInPieces(const std::vector<std::byte>& image, std::size_t first,
                                          std::size_t piece, SearchKernel kernel) {
  HeaderSearch search(image.size(), kernel);
  for (std::size_t at = 0, size = first; at < image.size(); size = piece) {
    const std::size_t length = std::min(size, image.size() - at);
    search.Take(std::span(image).subspan(at, length));
    at += length;
  }
  return search.Found();
}

TEST_P(FindMarkerTest, FindsTheFirstMarkerBeforeTheTailMargin) {
  const std::vector<std::byte> image = Bytes(GetParam().image);
  EXPECT_EQ(FindMarker(image), GetParam().marker);
  const std::optional<std::uint64_t> expected(GetParam().marker);
  for (const SearchKernel kernel : AvailableKernels()) {
    for (std::size_t first = 1; first <= image.size(); ++first) {
      for (const std::size_t piece : kPieceSizes) {
        ASSERT_EQ(FindInPieces(image, first, piece, kernel), expected)
            << "first piece " << first << ", then " << piece << ", kernel " << static_cast<int>(kernel);
      }
    }
  }
}

const std::string kMarkerText = "PS-Adobe-3.0";

INSTANTIATE_TEST_SUITE_P(
    Boundaries, FindMarkerTest,
    testing::Values(
        SearchCase{"EmptyImage", "", std::nullopt},
        SearchCase{"ThirtyBytesStartingWithMarker", kMarkerText + Filler(18), std::nullopt},
        SearchCase{"ThirtyOneBytesStartingWithMarker", kMarkerText + Filler(19), 0},
        SearchCase{"MarkerAtNMinus31", Filler(50) + kMarkerText + Filler(19), 50},
        SearchCase{"MarkerAtNMinus30", Filler(50) + kMarkerText + Filler(18), std::nullopt},
        SearchCase{"MarkerAtVeryEnd", Filler(50) + kMarkerText, std::nullopt},
        SearchCase{"MarkerAfterBinary", std::string("\0\xC5\xD0\xD3\xC6P\0PS", 9) + kMarkerText + Filler(40), 9},
        SearchCase{"TwoMarkersFirstDecides", "%!" + kMarkerText + "\n" + kMarkerText + Filler(40), 2},
        SearchCase{"RunOfLetterP", "PPPP" + kMarkerText + Filler(40), 4},
        SearchCase{"PartialMarkerThenMarker", "PS-Adobe-3." + kMarkerText + Filler(40), 11},
        SearchCase{"LowerCase", "%!ps-adobe-3.0" + Filler(40), std::nullopt},
        SearchCase{"OtherVersion", "%!PS-Adobe-2.0" + Filler(40), std::nullopt},
        SearchCase{"Utf16Marker", std::string("P\0S\0-\0A\0d\0o\0b\0e\0-\0" "3\0.\0" "0\0", 24) + Filler(40),
                   std::nullopt}),
    test::CaseName());

// A deliberately plain reading of the rule: every p < N - 30, byte by byte.
std::optional<std::size_t> ReferenceFind(const std::vector<std::byte>& image) {
  const auto n = static_cast<long long>(image.size());
  for (long long p = 0; p < n - 30; ++p) {
    bool equal = true;
    for (std::size_t k = 0; k < 12 && equal; ++k) {
      equal = image[static_cast<std::size_t>(p) + k] == static_cast<std::byte>(kMarkerText[k]);
    }
    if (equal) return static_cast<std::size_t>(p);
  }
  return std::nullopt;
}

// Every kernel the processor can run is checked, whichever the search would choose.
class MarkerSearchTest : public testing::TestWithParam<SearchKernel> {};

TEST_P(MarkerSearchTest, AgreesWithThePlainRuleWhenFedInRandomPieces) {
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    // Most images are short; some span several wide steps of every kernel.
    const std::size_t size = random() % 8 == 0 ? random() % 1000 : random() % 200;
    std::vector<std::byte> image(size);
    // A small alphabet makes near-misses of the marker common.
    const std::string alphabet = "PS-Adobe3.0\n";
    for (auto& b : image) b = static_cast<std::byte>(alphabet[random() % alphabet.size()]);
    if (size >= 12 && random() % 2 == 0) {
      const std::size_t at = random() % (size - 11);
      std::copy_n(Bytes(kMarkerText).begin(), 12, image.begin() + static_cast<long>(at));
    }
    const std::optional<std::size_t> expected = ReferenceFind(image);
    ASSERT_EQ(FindMarker(image), expected) << "round " << round;
    // The outcome is settled once the block has arrived, or once the last start that may be
    // examined has its 12 bytes; not before.
    const std::size_t settled = expected ? std::min(*expected + 92, size) : size > 30 ? size - 19 : 0;
    const std::vector<std::byte> block =
        expected ? std::vector<std::byte>(image.begin() + static_cast<long>(*expected + 12),
                                          image.begin() + static_cast<long>(settled))
                 : std::vector<std::byte>{};

    HeaderSearch search(size, GetParam());
    ASSERT_EQ(search.Complete(), settled == 0) << "round " << round;
    std::size_t taken = 0;
    while (taken < size) {
      // Each piece in a buffer of its own, gone before the next arrives.
      const std::size_t piece =
          std::min<std::size_t>(size - taken, random() % (random() % 4 == 0 ? 300 : 20));
      const std::vector<std::byte> copy(image.begin() + static_cast<long>(taken),
                                        image.begin() + static_cast<long>(taken + piece));
      search.Take(copy);
      taken += piece;
      ASSERT_EQ(search.Complete(), taken >= settled) << "round " << round << ", " << taken << " taken";
      if (expected && taken >= *expected + 12) {
        ASSERT_EQ(search.Found(), expected) << "round " << round;
      }
    }
    ASSERT_EQ(search.Found(), expected) << "round " << round;
    const auto got = search.Block();
    ASSERT_EQ(std::vector<std::byte>(got.begin(), got.end()), block) << "round " << round;
  }
}

const char* KernelName(SearchKernel kernel) {
  switch (kernel) {
    case SearchKernel::kBytewise: return "Bytewise";
    case SearchKernel::kSse2: return "Sse2";
    case SearchKernel::kAvx2: return "Avx2";
  }
  return "Unknown";
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The search asks the C library what the processor runs; the compiler's own check asks the
// processor itself, and the two must agree.
TEST(SearchKernelsTest, TheWidestIsAvx2ExactlyWhenTheProcessorRunsIt) {
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  EXPECT_EQ(AvailableKernels().back() == SearchKernel::kAvx2, avx2);
  EXPECT_EQ(std::count(AvailableKernels().begin(), AvailableKernels().end(), SearchKernel::kAvx2),
            avx2 ? 1 : 0);
}
#endif

INSTANTIATE_TEST_SUITE_P(Kernels, MarkerSearchTest, testing::ValuesIn(AvailableKernels().begin(),
                                                                      AvailableKernels().end()),
                         [](const auto& kernel) { return std::string(KernelName(kernel.param)); });

struct BlockCase {
  const char* name;
  std::string afterMarker;  // the bytes that follow the marker up to the end of the file
  HeaderInfo expected;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
  *os << '"' << test::Printable(std::u16string(c.afterMarker.begin(), c.afterMarker.end()))
      << "\" -> ";
  PrintTo(c.expected, os);
}

HeaderInfo Found(std::optional<std::u16string> file = std::nullopt,
                 std::optional<std::u16string> creator = std::nullopt) {
  return {true, std::move(file), std::move(creator)};
}

class ScanBytesTest : public testing::TestWithParam<BlockCase> {};

TEST_P(ScanBytesTest, DerivesTheTwoTexts) {
  const std::vector<std::byte> image = Bytes("%!" + kMarkerText + GetParam().afterMarker);
  EXPECT_EQ(ScanBytes(image, kLatin1), GetParam().expected);
  for (std::size_t first = 1; first <= image.size(); ++first) {
    for (const std::size_t piece : kPieceSizes) {
      ASSERT_EQ(ScanPieces(image, kLatin1, first, piece), GetParam().expected)
          << "first piece " << first << ", then " << piece;
    }
  }
}

const std::string kCreator = "%%Creator: Adobe Illustrator(R) 24.0";
const std::string kVersion = "%%AI8_CreatorVersion: 24.1.2";
const std::string kPadding(60, ' ');

INSTANTIATE_TEST_SUITE_P(
    Lines, ScanBytesTest,
    testing::Values(
        BlockCase{"TypicalHeaderCrLf", " \r\n" + kCreator + "\r\n" + kVersion + "\r\n" + kPadding,
                  Found(u"Adobe Illustrator(R) 24.0", u"24.1.2")},
        BlockCase{"TypicalHeaderLf", " \n" + kCreator + "\n" + kVersion + "\n" + kPadding,
                  Found(u"Adobe Illustrator(R) 24.0", u"24.1.2")},
        BlockCase{"TypicalHeaderCr", " \r" + kCreator + "\r" + kVersion + "\r" + kPadding,
                  Found(u"Adobe Illustrator(R) 24.0", u"24.1.2")},
        BlockCase{"LineBreakRightAfterMarker", "\n" + kCreator + "\n" + kVersion + "\n" + kPadding,
                  Found(u"Adobe Illustrator(R) 24.0", u"24.1.2")},
        BlockCase{"LfCrGivesEmptyLines", " EPSF-3.0\n\r" + kCreator + "\n\r" + kPadding,
                  Found(u"", u"trator(R) 24.0")},
        BlockCase{"CrCrEndsTwoLines", "\r\r" + kCreator + "\r\n" + kPadding, Found(u"", u"trator(R) 24.0")},
        BlockCase{"ZeroRightAfterMarker", std::string("\0", 1) + "\n" + kCreator + "\n" + kVersion + kPadding,
                  Found()},
        BlockCase{"NoLineBreakInBlock", " EPSF-3.0" + std::string(100, 'x'), Found()},
        BlockCase{"OneLineBreak", " EPSF-3.0\n" + kCreator + kPadding,
                  Found(u"Adobe Illustrator(R) 24.0" + std::u16string(34, u' '))},
        BlockCase{"TrailingBreakAddsNoLine", "\nAAAAAAAAAAABC\n" + std::string(18, '\0'), Found(u"BC")},
        BlockCase{"ZeroInsideLine2", "\n" + kCreator + "\n%%AI8_CreatorVersion: 24" + std::string("\0", 1) + ".1.2" + kPadding,
                  Found(u"Adobe Illustrator(R) 24.0", u"24")},
        BlockCase{"Line1OfElevenUnits", "\n%%Creator: \n" + kVersion + "\n" + kPadding, Found(u"", u"24.1.2")},
        BlockCase{"Line1OfTwelveUnits", "\n%%Creator: 7\n" + kVersion + "\n" + kPadding, Found(u"7", u"24.1.2")},
        BlockCase{"Line2OfTwentyTwoUnits", "\n%%Creator: 7\n%%AI8_CreatorVersion: \n" + kPadding, Found(u"7", u"")},
        BlockCase{"ShortLinesGiveEmptyTexts", "\nab\ncd\n" + kPadding, Found(u"", u"")},
        BlockCase{"Line2CutByTheEightyByteBlock", "\n" + std::string(40, 'a') + "\n" + std::string(70, 'b'),
                  Found(std::u16string(29, u'a'), std::u16string(16, u'b'))},
        BlockCase{"BlockEndsWithTheFile", "\n%%Creator: X\n%%AI8_CreatorVersion: 9" + std::string(5, '\n'),
                  Found(u"X", u"9")},
        BlockCase{"LinesAfterIndexTwoIgnored", "\n%%Creator: A\n%%AI8_CreatorVersion: B\nmore\nlines\n" + kPadding,
                  Found(u"A", u"B")}),
    test::CaseName());

TEST(ScanBytes, SecondMarkerIsNeverExamined) {
  // The first marker's block has one line only; the well-formed header after it does not count.
  const std::string image = "%!" + kMarkerText + std::string(90, ' ') + "%!" + kMarkerText + "\n" +
                            kCreator + "\n" + kVersion + "\n" + kPadding;
  EXPECT_EQ(ScanBytes(Bytes(image), kLatin1), Found());
}

TEST(ScanBytes, NoMarkerGivesNotFound) {
  EXPECT_EQ(ScanBytes(Bytes("%!PS-Adobe-2.0\n" + kCreator + "\n" + kVersion + kPadding), kLatin1),
            HeaderInfo{});
  EXPECT_EQ(ScanBytes({}, kLatin1), HeaderInfo{});
}

struct CodePageCase {
  const char* name;
  std::string charset;
  std::string line1;  // the bytes of line 1, its 11-unit prefix included
  std::u16string fileVersion;
};

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.charset << ": " << c.name; }

class CodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageTest, DecodesTheHeaderWithTheCodePage) {
  const std::string image = "%!" + kMarkerText + "\n" + GetParam().line1 + "\n" + kPadding;
  const HeaderInfo info = ScanBytes(Bytes(image), GetParam().charset);
  ASSERT_TRUE(info.fileVersion);
  EXPECT_EQ(test::Printable(*info.fileVersion), test::Printable(GetParam().fileVersion));
}

// "日本" is 93FA 967B in CP932 and C6FC CBDC in EUC-JP; a double-byte character counts as one unit.
INSTANTIATE_TEST_SUITE_P(
    Charsets, CodePageTest,
    testing::Values(
        CodePageCase{"DoubleByteCountsAsOne", "CP932", "%%Creator:\x93\xFA\x96\x7B", u"\u672C"},
        CodePageCase{"Cp932Text", "CP932", "%%Creator: \x93\xFA\x96\x7B", u"\u65E5\u672C"},
        CodePageCase{"SameBytesAsLatin1", "ISO-8859-1", "%%Creator:\x93\xFA\x96\x7B", u"\u00FA\u0096\u007B"},
        CodePageCase{"EucJp", "EUC-JP", "%%Creator:\xC6\xFC\xCB\xDC", u"\u672C"},
        CodePageCase{"Utf8", "UTF-8", "%%Creator:\xE6\x97\xA5\xE6\x9C\xAC", u"\u672C"},
        CodePageCase{"Utf8BeyondBmpIsTwoUnits", "UTF-8", "%%Creator: \xF0\x9F\x98\x80", u"\U0001F600"},
        CodePageCase{"RegisteredSign", "ISO-8859-1", "%%Creator: Illustrator\xAE", u"Illustrator\u00AE"},
        CodePageCase{"InvalidUtf8", "UTF-8", "%%Creator: a\xFF" "b", u"a\uFFFDb"},
        CodePageCase{"AsciiHighByte", "ANSI_X3.4-1968", "%%Creator: a\xE9" "b", u"a\uFFFDb"},
        CodePageCase{"UnknownCharsetFallsBackToAscii", "NO-SUCH-CHARSET", "%%Creator: a\xE9" "b", u"a\uFFFDb"}),
    test::CaseName());

TEST(DecodeBytes, LeadByteCutOffByTheEndIsTheCodePagesDefaultCharacter) {
  // As Windows renders it, on every system: the katakana middle dot.
  EXPECT_EQ(DecodeBytes("ab\x93", "CP932"), u"ab\u30FB");
  EXPECT_EQ(DecodeBytes("", "CP932"), u"");
}

#ifndef _WIN32
TEST(DecodeBytes, OverLongUtf8FormsAndValuesBeyondUnicodeGiveOneReplacementPerByte) {
  // The C library reads such a form as one value, which UTF-16 cannot hold; each byte becomes a
  // replacement, as the system's UTF-16 converter renders them.
  EXPECT_EQ(DecodeBytes("a\xFD\xBF\xBF\xBF\xBF\xBF" "b", "UTF-8"),
            u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb");
  EXPECT_EQ(DecodeBytes("a\xF4\x90\x80\x80" "b", "UTF-8"), u"a\uFFFD\uFFFD\uFFFD\uFFFDb");
  EXPECT_EQ(DecodeBytes("a\xF0\x9F\x98\x80" "b", "UTF-8"), u"a\U0001F600b");
}
#endif

struct SplitCase {
  const char* name;
  std::u16string text;
  std::vector<std::u16string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << test::Printable(c.text); }

class SplitLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, EachBreakEndsOneLine) { EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Breaks, SplitLinesTest,
    testing::Values(SplitCase{"Empty", u"", {}},
                    SplitCase{"OnlyBreak", u"\r\n", {u""}},
                    SplitCase{"CrLf", u"a\r\nb", {u"a", u"b"}},
                    SplitCase{"Lf", u"a\nb", {u"a", u"b"}},
                    SplitCase{"Cr", u"a\rb", {u"a", u"b"}},
                    SplitCase{"LfCr", u"a\n\rb", {u"a", u"", u"b"}},
                    SplitCase{"CrCr", u"a\r\rb", {u"a", u"", u"b"}},
                    SplitCase{"CrCrLf", u"a\r\r\nb", {u"a", u"", u"b"}},
                    SplitCase{"TrailingBreak", u"a\nb\n", {u"a", u"b"}},
                    SplitCase{"TwoTrailingBreaks", u"a\n\n", {u"a", u""}}),
    test::CaseName());

}  // namespace
}  // namespace orvanta
