// Tests of orvanta-scan's core: arguments, inspection, output formats, folder walk and the run.
#include "scan.h"
#include "scan_cli.h"

#include <orvanta/boxes.h>
#include <orvanta/text.h>

#include <orvanta/test/cases.h>
#include <orvanta/test/temporary_folder.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <sstream>
#include <string_view>
#include <thread>

namespace orvanta::scan {
namespace {

namespace fs = std::filesystem;

const std::string kGoodHeader =
    "%!PS-Adobe-3.0 \r\n%%Creator: Adobe Illustrator(R) 24.0\r\n%%AI8_CreatorVersion: 24.1.2\r\n"
    "%%For: (someone) ()\r\n";
// Line 0 only: the marker's own line runs to the end of the block.
const std::string kNoLineOne = "%!PS-Adobe-3.0 EPSF-3.0 and nothing more on this line";
// Lines 0 and 1 only.
const std::string kNoLineTwo = "%!PS-Adobe-3.0\n%%Creator: Tool 1.0\n";

using test::CaseName;
using test::Printable;

// Runs each test in a fresh folder under the C locale.
class ScanCliTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("LC_ALL", "C", 1);
  }
  void TearDown() override { ::unsetenv("LC_ALL"); }

  std::string Write(const std::string& name, const std::string& content) {
    return folder_.Write(name, content).native();
  }

  test::TemporaryFolder folder_{"orvanta-scan"};
  const fs::path dir_ = folder_.Path();
};

// Arguments.

struct ArgumentsCase {
  std::string name;
  std::vector<std::string> arguments;
  bool json, recursive, help, version;
  std::vector<std::string> paths;
  std::string error;  // a part of the usage error, or empty when there is none
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class ArgumentsTest : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ArgumentsTest, Parses) {
  const ArgumentsCase& c = GetParam();
  const ParsedArguments parsed = ParseArguments(c.arguments);
  if (c.error.empty()) {
    EXPECT_FALSE(parsed.usageError) << *parsed.usageError;
  } else {
    ASSERT_TRUE(parsed.usageError);
    EXPECT_NE(parsed.usageError->find(c.error), std::string::npos) << *parsed.usageError;
    EXPECT_NE(parsed.usageError->find("Usage: orvanta-scan"), std::string::npos);
    return;
  }
  EXPECT_EQ(parsed.options.json, c.json);
  EXPECT_EQ(parsed.options.recursive, c.recursive);
  EXPECT_EQ(parsed.options.help, c.help);
  EXPECT_EQ(parsed.options.version, c.version);
  EXPECT_EQ(parsed.options.paths, c.paths);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentsTest,
    testing::Values(
        ArgumentsCase{"OnePath", {"a.ai"}, false, false, false, false, {"a.ai"}, ""},
        ArgumentsCase{"OptionsAnywhere",
                      {"a.ai", "--json", "b.eps", "-r"}, true, true, false, false,
                      {"a.ai", "b.eps"}, ""},
        ArgumentsCase{"LongRecursive", {"--recursive", "d"}, false, true, false, false, {"d"}, ""},
        ArgumentsCase{"DoubleDashEndsOptions",
                      {"--", "-r", "--json"}, false, false, false, false, {"-r", "--json"}, ""},
        ArgumentsCase{"DashAndEmptyArePaths", {"-", ""}, false, false, false, false, {"-", ""}, ""},
        ArgumentsCase{"NonUtf8BytesKept",
                      {"\xff\xfe.ai"}, false, false, false, false, {"\xff\xfe.ai"}, ""},
        ArgumentsCase{"HelpNeedsNoPath", {"--help"}, false, false, true, false, {}, ""},
        ArgumentsCase{"ShortHelp", {"-h"}, false, false, true, false, {}, ""},
        ArgumentsCase{"VersionNeedsNoPath", {"--version"}, false, false, false, true, {}, ""},
        ArgumentsCase{"NoArguments", {}, false, false, false, false, {}, "no PATH given"},
        ArgumentsCase{"OptionsButNoPath", {"--json", "-r"}, false, false, false, false, {},
                      "no PATH given"},
        ArgumentsCase{"UnknownLongOption", {"--jsn", "a.ai"}, false, false, false, false, {},
                      "unrecognised option '--jsn'"},
        ArgumentsCase{"UnknownShortOption", {"a.ai", "-x"}, false, false, false, false, {},
                      "unrecognised option '-x'"},
        ArgumentsCase{"UnknownOptionBeatsHelp", {"--help", "-z"}, false, false, false, false, {},
                      "unrecognised option '-z'"},
        ArgumentsCase{"JobsWithoutNumber", {"-r", "d", "-j"}, false, false, false, false, {},
                      "option '-j' needs a number"},
        ArgumentsCase{"NoJobs", {"-r", "-j", "0", "d"}, false, false, false, false, {},
                      "invalid number of jobs '0'"},
        ArgumentsCase{"JobsNotANumber", {"-r", "--jobs=four", "d"}, false, false, false, false, {},
                      "invalid number of jobs 'four'"},
        ArgumentsCase{"TooManyJobs", {"-r", "-j99999", "d"}, false, false, false, false, {},
                      "invalid number of jobs '99999'"}),
    CaseName());

TEST(FixedTexts, VersionAndMissingLine) {
  EXPECT_EQ(VersionText(), "orvanta-scan 1.0.0.1001\n");
  EXPECT_EQ(MissingLineMessage(1), u"リストのインデックスが範囲を超えています (1)");
  EXPECT_EQ(MissingLineMessage(2), u"リストのインデックスが範囲を超えています (2)");
  EXPECT_NE(HelpText().find("Usage: orvanta-scan [--json] [-r [-j N]] [-q] PATH..."), std::string::npos);
}

TEST(FixedTexts, AnUnusedCodePageSettingIsShownEscaped) {
  // The setting is outside input: it must not reach the terminal raw.
  EXPECT_EQ(CodePageWarning("9\x1b[2J\n\xff"),
            "orvanta-scan: ORVANTA_CODEPAGE=9\\u001b[2J\\n\\xff names no code page this system "
            "decodes headers with; the locale's is used\n");
}

// JSON strings.

struct JsonCase {
  std::string name;
  std::u16string text;
  std::string json;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name << " -> " << Printable(c.json); }

class JsonStringTest : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, Escapes) { EXPECT_EQ(Printable(JsonString(GetParam().text)), Printable(GetParam().json)); }

INSTANTIATE_TEST_SUITE_P(
    Table, JsonStringTest,
    testing::Values(
        JsonCase{"Empty", u"", "\"\""},
        JsonCase{"Plain", u"Adobe Illustrator(R) 24.0", "\"Adobe Illustrator(R) 24.0\""},
        JsonCase{"QuoteAndBackslash", u"a\"b\\c", "\"a\\\"b\\\\c\""},
        JsonCase{"NamedControls", u"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        JsonCase{"OtherControls", std::u16string(u"\u0001\u001f") + char16_t{0}, "\"\\u0001\\u001f\\u0000\""},
        // DEL and the C1 controls would drive a terminal; the solidus and U+00A0 stay.
        JsonCase{"DeleteAndC1Escaped", u"\u007f/\u0080\u009f\u00a0",
                 "\"\\u007f/\\u0080\\u009f\xc2\xa0\""},
        JsonCase{"Japanese", u"不明", "\"\xe4\xb8\x8d\xe6\x98\x8e\""},
        JsonCase{"SurrogatePair", u"\U0001F58A", "\"\xf0\x9f\x96\x8a\""},
        JsonCase{"LoneHighSurrogate", std::u16string{u'a', char16_t{0xD83D}, u'b'},
                 "\"a\xef\xbf\xbd" "b\""},
        JsonCase{"LoneHighSurrogateAtEnd", std::u16string{u'a', char16_t{0xD83D}},
                 "\"a\xef\xbf\xbd\""},
        JsonCase{"LoneLowSurrogate", std::u16string{char16_t{0xDC80}, u'.'},
                 "\"\xef\xbf\xbd.\""},
        JsonCase{"TwoHighSurrogates", std::u16string{char16_t{0xD800}, char16_t{0xD800}, char16_t{0xDC00}},
                 "\"\xef\xbf\xbd\xf0\x90\x80\x80\""}),
    CaseName());

// The terminal-safe escaping of text output and standard error.

// The reverse of Escaped, as a reader of the output would write it.
std::u16string Unescaped(std::string_view text) {
  std::u16string out;
  auto hex = [&](std::size_t at, std::size_t digits) {
    return static_cast<char16_t>(std::stoul(std::string(text.substr(at, digits)), nullptr, 16));
  };
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') continue;
    out += PathFromNative(text.substr(run, i - run));
    const char kind = text.at(i + 1);
    if (kind == 'x') {
      out.push_back(static_cast<char16_t>(0xDC00 + hex(i + 2, 2)));  // a byte, as names carry it
      i += 3;
    } else if (kind == 'u') {
      out.push_back(hex(i + 2, 4));
      i += 5;
    } else {
      out.push_back(kind == 't' ? u'\t' : kind == 'n' ? u'\n' : kind == 'r' ? u'\r' : char16_t(kind));
      i += 1;
    }
    run = i + 1;
  }
  out += PathFromNative(text.substr(run));
  return out;
}

// Returns what in the text could drive a terminal: a byte that is not UTF-8, or a C0 control,
// DEL or a C1 control.
std::string Unsafe(std::string_view text) {
  std::string unsafe;
  for (const char16_t c : PathFromNative(text)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xDC80 && c <= 0xDCFF)) {
      unsafe += Printable(ToUtf8(std::u16string(1, c >= 0xDC80 && c <= 0xDCFF ? u'?' : c)));
    }
  }
  return unsafe;
}

struct EscapeCase {
  std::string name;
  std::u16string text;
  std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name << " -> " << Printable(c.shown); }

class EscapedTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedTest, ShowsTextSafelyAndReversibly) {
  const EscapeCase& c = GetParam();
  EXPECT_EQ(Printable(Escaped(c.text)), Printable(c.shown));
  EXPECT_EQ(Unescaped(Escaped(c.text)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscapedTest,
    testing::Values(
        EscapeCase{"Plain", u"Adobe Illustrator(R) 24.0", "Adobe Illustrator(R) 24.0"},
        EscapeCase{"Japanese", u"作図 2.0", "作図 2.0"},
        EscapeCase{"Backslash", u"C:\\art\\x41.ai", "C:\\\\art\\\\x41.ai"},
        EscapeCase{"TabLineFeedReturn", u"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        EscapeCase{"TerminalTitle", u"-\x1B]2;PWNED\a.ai", "-\\u001b]2;PWNED\\u0007.ai"},
        EscapeCase{"Nul", std::u16string(1, u'\0'), "\\u0000"},
        EscapeCase{"DeleteAndC1", u"\u007f\u0080\u009b\u009f\u00a0", "\\u007f\\u0080\\u009b\\u009f\xc2\xa0"},
        EscapeCase{"BytesThatAreNotUtf8", std::u16string{char16_t{0xDCFF}, char16_t{0xDC80}}, "\\xff\\x80"},
        EscapeCase{"OtherLoneSurrogates", std::u16string{char16_t{0xD800}, u'a', char16_t{0xDC7F}},
                   "\\ud800a\\udc7f"},
        EscapeCase{"SurrogatePair", u"\U0001F58A", "\xf0\x9f\x96\x8a"},
        EscapeCase{"ReplacementCharacterStays", u"\uFFFD", "\xef\xbf\xbd"}),
    CaseName());

TEST(EscapedNames, EveryByteAndPairOfBytesComesBack) {
  // Names are bytes: every byte value, alone and beside every other, is shown safely and read
  // back to the same bytes.
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string name = "n";
      name.push_back(static_cast<char>(first));
      if (second >= 0) name.push_back(static_cast<char>(second));
      name += ".ai";
      const std::string shown = Escaped(name);
      ASSERT_EQ(Unsafe(shown), "") << Printable(name);
      ASSERT_EQ(NativeFromPath(Unescaped(shown)), name) << Printable(name) << " -> " << Printable(shown);
    }
  }
}

TEST(EscapedHeaders, EveryByteOfAVersionComesBack) {
  // A header's bytes reach the text output decoded; each byte value a line can hold (all but
  // NUL, CR and LF, which end it) comes back from the output as the decoded text.
  for (const std::string charset : {"ISO-8859-1", "UTF-8"}) {
    for (int byte = 1; byte < 256; ++byte) {
      if (byte == '\r' || byte == '\n') continue;
      const std::string header = "%!PS-Adobe-3.0\n%%Creator: " + std::string(1, static_cast<char>(byte)) +
                                 "x\\\n%%AI8_CreatorVersion: \xc2\x9b" + std::string(1, static_cast<char>(byte)) + "\n";
      const HeaderInfo info = ScanBytes(std::as_bytes(std::span(header)), charset);
      ASSERT_TRUE(info.creatorVersion) << byte;
      const FileResult result{"h.ai", true, info.fileVersion, info.creatorVersion, std::nullopt};
      const std::string line = TextLine(result).value();
      // Three fields, two tabs, one line feed: nothing else in the line drives the terminal.
      const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
      ASSERT_NE(tab2, std::string::npos) << charset << " " << byte;
      const std::string version = line.substr(tab1 + 1, tab2 - tab1 - 1);
      const std::string creator = line.substr(tab2 + 1, line.size() - tab2 - 2);
      EXPECT_EQ(Unsafe(version) + Unsafe(creator), "") << charset << " " << byte;
      EXPECT_EQ(Unescaped(version), *info.fileVersion) << charset << " " << byte;
      EXPECT_EQ(Unescaped(creator), *info.creatorVersion) << charset << " " << byte;
    }
  }
}

// Output lines for each kind of result.

struct FormatCase {
  std::string name;
  FileResult result;
  std::optional<std::string> text;
  std::optional<std::string> error;
  std::string json;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, Formats) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(TextLine(c.result), c.text);
  EXPECT_EQ(ErrorLine(c.result), c.error);
  EXPECT_EQ(Printable(JsonLine(c.result)), Printable(c.json));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatTest,
    testing::Values(
        FormatCase{"Inspected",
                   {"d/logo.ai", true, u"Adobe 24.0", u"24.1.2", std::nullopt},
                   "d/logo.ai\tAdobe 24.0\t24.1.2\n",
                   std::nullopt,
                   "{\"path\":\"d/logo.ai\",\"found\":true,\"fileVersion\":\"Adobe 24.0\","
                   "\"creatorVersion\":\"24.1.2\",\"error\":null}\n"},
        FormatCase{"EmptyTexts",
                   {"a.eps", true, u"", u"", std::nullopt},
                   "a.eps\t\t\n",
                   std::nullopt,
                   "{\"path\":\"a.eps\",\"found\":true,\"fileVersion\":\"\",\"creatorVersion\":\"\","
                   "\"error\":null}\n"},
        // The window's 不明 belongs to the text output; JSON says found:false with nulls.
        FormatCase{"NoHeader",
                   {"plain.eps", false, std::nullopt, std::nullopt, std::nullopt},
                   "plain.eps\t不明\t不明\n",
                   std::nullopt,
                   "{\"path\":\"plain.eps\",\"found\":false,\"fileVersion\":null,"
                   "\"creatorVersion\":null,\"error\":null}\n"},
        FormatCase{"MissingLineTwoKeepsFileVersionInJson",
                   {"two.ai", true, u"Tool 1.0", std::nullopt, MissingLineMessage(2)},
                   std::nullopt,
                   "two.ai: リストのインデックスが範囲を超えています (2)\n",
                   "{\"path\":\"two.ai\",\"found\":true,\"fileVersion\":\"Tool 1.0\","
                   "\"creatorVersion\":null,\"error\":\"リストのインデックスが範囲を超えています (2)\"}\n"},
        FormatCase{"Refused",
                   {"notes.txt", false, std::nullopt, std::nullopt, std::u16string(kRefusalMessage)},
                   std::nullopt,
                   "notes.txt: .aiファイル又は.epsファイルをドロップしてください\n",
                   "{\"path\":\"notes.txt\",\"found\":false,\"fileVersion\":null,\"creatorVersion\":null,"
                   "\"error\":\".aiファイル又は.epsファイルをドロップしてください\"}\n"},
        // Text output escapes what is not UTF-8 or is a control, reversibly; JSON must stay
        // valid UTF-8.
        FormatCase{"NonUtf8PathAndLoneSurrogateText",
                   {"\xff\tx.ai", true, std::u16string{u'v', char16_t{0xDC00}}, u"c\"", std::nullopt},
                   "\\xff\\tx.ai\tv\\udc00\tc\"\n",
                   std::nullopt,
                   "{\"path\":\"\xef\xbf\xbd\\tx.ai\",\"found\":true,\"fileVersion\":\"v\xef\xbf\xbd\","
                   "\"creatorVersion\":\"c\\\"\",\"error\":null}\n"},
        // An escape sequence in a header, or a line break in a file name, never reaches the
        // terminal as such.
        FormatCase{"ControlCharactersInTextsAndNames",
                   {"a\nb.ai", true, u"\x1B]0;owned\x07x", u"\u009B2J", std::nullopt},
                   "a\\nb.ai\t\\u001b]0;owned\\u0007x\t\\u009b2J\n",
                   std::nullopt,
                   "{\"path\":\"a\\nb.ai\",\"found\":true,\"fileVersion\":\"\\u001b]0;owned\\u0007x\","
                   "\"creatorVersion\":\"\\u009b2J\",\"error\":null}\n"},
        FormatCase{"ControlCharactersInErrors",
                   {"x\x1B[2J.ai", false, std::nullopt, std::nullopt, u"ファイル /x\x1B[2J.ai は開けません。 "},
                   std::nullopt,
                   "x\\u001b[2J.ai: ファイル /x\\u001b[2J.ai は開けません。 \n",
                   "{\"path\":\"x\\u001b[2J.ai\",\"found\":false,\"fileVersion\":null,\"creatorVersion\":null,"
                   "\"error\":\"ファイル /x\\u001b[2J.ai は開けません。 \"}\n"}),
    CaseName());

// Inspecting real files.

struct InspectCase {
  std::string name;
  std::string fileName;
  std::optional<std::string> content;  // nothing: the file is not created
  bool found;
  std::optional<std::u16string> fileVersion, creatorVersion, error;
};

void PrintTo(const InspectCase& c, std::ostream* os) { *os << c.name; }

class InspectTest : public ScanCliTest, public testing::WithParamInterface<InspectCase> {};

TEST_P(InspectTest, GivesTheWindowsTexts) {
  const InspectCase& c = GetParam();
  const std::string path = c.content ? Write(c.fileName, *c.content) : (dir_ / c.fileName).native();
  const FileResult result = InspectFile(path);
  EXPECT_EQ(result.path, path);
  EXPECT_EQ(result.found, c.found);
  EXPECT_EQ(result.fileVersion, c.fileVersion);
  EXPECT_EQ(result.creatorVersion, c.creatorVersion);
  EXPECT_EQ(result.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InspectTest,
    testing::Values(
        InspectCase{"Header", "logo.ai", "%!" + kGoodHeader, true,
                    u"Adobe Illustrator(R) 24.0", u"24.1.2", std::nullopt},
        InspectCase{"UpperCaseExtension", "LOGO.EPS", "%!" + kGoodHeader, true,
                    u"Adobe Illustrator(R) 24.0", u"24.1.2", std::nullopt},
        InspectCase{"NonUtf8Name", "\xff\xfe\x80.ai", "%!" + kGoodHeader, true,
                    u"Adobe Illustrator(R) 24.0", u"24.1.2", std::nullopt},
        InspectCase{"NoHeader", "plain.eps", std::string(200, 'x'), false, std::nullopt,
                    std::nullopt, std::nullopt},
        InspectCase{"EmptyFile", "empty.ai", "", false, std::nullopt, std::nullopt, std::nullopt},
        InspectCase{"NoLineOne", "one.ai", kNoLineOne, true, std::nullopt, std::nullopt,
                    MissingLineMessage(1)},
        InspectCase{"NoLineTwo", "two.eps", kNoLineTwo, true, u"Tool 1.0", std::nullopt,
                    MissingLineMessage(2)},
        // The rule decides before the file is touched: a refused name is never opened.
        InspectCase{"RefusedExisting", "logo.ai.bak", "%!" + kGoodHeader, false, std::nullopt,
                    std::nullopt, std::u16string(kRefusalMessage)},
        InspectCase{"RefusedMissing", "absent.txt", std::nullopt, false, std::nullopt,
                    std::nullopt, std::u16string(kRefusalMessage)}),
    CaseName());

TEST_F(ScanCliTest, LoadFailuresCarryTheLibrarysMessages) {
  const std::string missing = (dir_ / "gone.ai").native();
  const FileResult result = InspectFile(missing);
  EXPECT_FALSE(result.found);
  EXPECT_FALSE(result.fileVersion);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(*result.error,
            u"ファイル " + PathFromNative(missing) + u" は開けません。 No such file or directory ");

  fs::create_directory(dir_ / "folder.eps");
  const FileResult folder = InspectFile((dir_ / "folder.eps").native());
  ASSERT_TRUE(folder.error);
  EXPECT_EQ(*folder.error, u"ファイル " + PathFromNative((dir_ / "folder.eps").native()) +
                               u" は開けません。 Is a directory ");
}

// The folder walk.

TEST_F(ScanCliTest, WalkVisitsAcceptedNamesInByteOrderDepthFirst) {
  for (const char* name : {"b.ai", "a.EPS", "Z.ai", "c.txt", "sub/y.ai", "sub/x.eps",
                           "sub/deeper/w.ai", "sub.ai.bak", "\xc3\xa9.ai", "\xff.eps"}) {
    Write(name, "x");
  }
  fs::create_directory(dir_ / "dir.ai");  // a folder is walked, never inspected itself
  Write("dir.ai/in.eps", "x");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "link-to-sub");  // not followed
  fs::create_directory_symlink(dir_, dir_ / "sub" / "loop.ai");      // not followed either
  fs::create_symlink(dir_ / "b.ai", dir_ / "link.ai");               // a link to a file counts

  std::vector<std::string> visited;
  std::vector<std::string> failures;
  WalkFolder(
      dir_.native(), [&](const std::string& path) { visited.push_back(path); },
      [&](const std::string& folder, const std::string&) { failures.push_back(folder); });

  const std::string d = dir_.native() + "/";
  const std::vector<std::string> expected = {
      d + "Z.ai", d + "a.EPS", d + "b.ai", d + "dir.ai/in.eps", d + "link.ai",
      d + "sub/deeper/w.ai", d + "sub/x.eps", d + "sub/y.ai", d + "\xc3\xa9.ai", d + "\xff.eps"};
  EXPECT_EQ(visited, expected);
  EXPECT_TRUE(failures.empty());
}

TEST_F(ScanCliTest, WalkReportsAFolderItCannotRead) {
  std::vector<std::pair<std::string, std::string>> failures;
  WalkFolder(
      (dir_ / "missing").native(), [](const std::string&) { ADD_FAILURE() << "visited"; },
      [&](const std::string& folder, const std::string& reason) {
        failures.emplace_back(folder, reason);
      });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, (dir_ / "missing").native());
  EXPECT_EQ(failures[0].second, "No such file or directory");
}

struct JobsCase {
  std::string name;
  std::vector<std::string> arguments;
  unsigned jobs;
  bool quiet;
};

void PrintTo(const JobsCase& c, std::ostream* os) { *os << c.name; }

class JobsArgumentsTest : public testing::TestWithParam<JobsCase> {};

TEST_P(JobsArgumentsTest, Parses) {
  const ParsedArguments parsed = ParseArguments(GetParam().arguments);
  ASSERT_FALSE(parsed.usageError) << *parsed.usageError;
  EXPECT_EQ(parsed.options.jobs, GetParam().jobs);
  EXPECT_EQ(parsed.options.quiet, GetParam().quiet);
  EXPECT_EQ(parsed.options.paths, std::vector<std::string>{"d"});
}

INSTANTIATE_TEST_SUITE_P(
    Table, JobsArgumentsTest,
    testing::Values(JobsCase{"Default", {"-r", "d"}, 0, false},
                    JobsCase{"SeparateNumber", {"-r", "-j", "4", "d"}, 4, false},
                    JobsCase{"JoinedNumber", {"-r", "-j12", "d"}, 12, false},
                    JobsCase{"LongWithEquals", {"--jobs=3", "-r", "d"}, 3, false},
                    JobsCase{"LongSeparate", {"--jobs", "1", "-r", "d"}, 1, false},
                    JobsCase{"Quiet", {"-q", "-r", "d"}, 0, true},
                    JobsCase{"LongQuiet", {"-r", "d", "--quiet"}, 0, true}),
    CaseName());

TEST(JobsFor, DefaultIsOnePerProcessor) {
  Options options;
  EXPECT_EQ(JobsFor(options), std::max(1u, std::thread::hardware_concurrency()));
  options.jobs = 5;
  EXPECT_EQ(JobsFor(options), 5u);
}

TEST(ShowsProgress, OnlyForAWalkOnATerminalUnlessQuiet) {
  struct Case {
    bool recursive, terminal, quiet, shown;
  };
  for (const Case c : {Case{true, true, false, true}, Case{true, false, false, false},
                       Case{true, true, true, false}, Case{false, true, false, false}}) {
    Options options;
    options.recursive = c.recursive;
    options.quiet = c.quiet;
    EXPECT_EQ(ShowsProgress(options, c.terminal), c.shown)
        << "recursive " << c.recursive << ", terminal " << c.terminal << ", quiet " << c.quiet;
  }
}

// The whole run.

struct RunOutcome {
  int status;
  std::string out, err;
};

// Keeps what is written; one that is broken takes nothing and fails to flush.
class StringOutput final : public Output {
 public:
  void Write(std::string_view written) override {
    if (!broken) text += written;
  }
  bool Flush() override { return !broken; }

  std::string text;
  bool broken = false;
};

RunOutcome RunWith(const std::vector<std::string>& arguments) {
  const ParsedArguments parsed = ParseArguments(arguments);
  EXPECT_FALSE(parsed.usageError);
  StringOutput out, err;
  const int status = scan::Run(parsed.options, out, err);
  return {status, out.text, err.text};
}

TEST_F(ScanCliTest, RunReportsEachFileAndGoesOnAfterFailures) {
  const std::string good = Write("good.ai", "%!" + kGoodHeader);
  const std::string plain = Write("plain.eps", std::string(100, 'p'));
  const std::string two = Write("two.eps", kNoLineTwo);

  const RunOutcome all = RunWith({good, plain});
  EXPECT_EQ(all.status, kExitInspected);
  EXPECT_EQ(all.out, good + "\tAdobe Illustrator(R) 24.0\t24.1.2\n" + plain + "\t不明\t不明\n");
  EXPECT_EQ(all.err, "");

  const RunOutcome mixed = RunWith({"notes.txt", good, two, plain});
  EXPECT_EQ(mixed.status, kExitSomeFailed);
  EXPECT_EQ(mixed.out, good + "\tAdobe Illustrator(R) 24.0\t24.1.2\n" + plain + "\t不明\t不明\n");
  EXPECT_EQ(mixed.err, "notes.txt: .aiファイル又は.epsファイルをドロップしてください\n" + two +
                           ": リストのインデックスが範囲を超えています (2)\n");

  const RunOutcome json = RunWith({"--json", "notes.txt", good});
  EXPECT_EQ(json.status, kExitSomeFailed);
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(json.out,
            "{\"path\":\"notes.txt\",\"found\":false,\"fileVersion\":null,\"creatorVersion\":null,"
            "\"error\":\".aiファイル又は.epsファイルをドロップしてください\"}\n"
            "{\"path\":" + JsonString(PathFromNative(good)) +
            ",\"found\":true,\"fileVersion\":\"Adobe Illustrator(R) 24.0\",\"creatorVersion\":"
            "\"24.1.2\",\"error\":null}\n");
}

TEST_F(ScanCliTest, RunWalksFoldersOnlyWhenAsked) {
  const std::string folder = (dir_ / "art").native();
  Write("art/b.eps", std::string(50, 'q'));
  Write("art/a.ai", "%!" + kGoodHeader);
  Write("art/readme.txt", "not inspected, not mentioned");

  const RunOutcome walked = RunWith({"-r", folder});
  EXPECT_EQ(walked.status, kExitInspected);
  EXPECT_EQ(walked.out, folder + "/a.ai\tAdobe Illustrator(R) 24.0\t24.1.2\n" + folder +
                            "/b.eps\t不明\t不明\n");
  EXPECT_EQ(walked.err, "");

  // Without -r a folder is a path like any other, and its name is refused.
  const RunOutcome plain = RunWith({folder});
  EXPECT_EQ(plain.status, kExitSomeFailed);
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, folder + ": .aiファイル又は.epsファイルをドロップしてください\n");

  // With -r a file argument is still inspected, refused or not.
  const RunOutcome file = RunWith({"-r", folder + "/a.ai", folder + "/readme.txt"});
  EXPECT_EQ(file.status, kExitSomeFailed);
  EXPECT_EQ(file.out, folder + "/a.ai\tAdobe Illustrator(R) 24.0\t24.1.2\n");
  EXPECT_EQ(file.err, folder + "/readme.txt: .aiファイル又は.epsファイルをドロップしてください\n");
}

// Nested folders of 250-byte names, made one level at a time relative to the one before, so
// that the deepest one's path is longer than the system opens; removed the same way.
class DeepChain {
 public:
  DeepChain(const fs::path& base, int levels) : name_(250, 'd') {
    fds_.push_back(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < levels && fds_.back() >= 0; ++level) {
      ::mkdirat(fds_.back(), name_.c_str(), 0700);
      fds_.push_back(::openat(fds_.back(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
  }
  ~DeepChain() {
    ::close(fds_.back());
    fds_.pop_back();
    for (; !fds_.empty(); fds_.pop_back()) {
      ::unlinkat(fds_.back(), name_.c_str(), AT_REMOVEDIR);
      ::close(fds_.back());
    }
  }

 private:
  std::string name_;
  std::vector<int> fds_;
};

TEST_F(ScanCliTest, RunWithJobsGivesWhatOneJobGivesInTheSameOrder) {
  // Enough files to fill the window of work under way many times over, among them files
  // without a header, with a missing line, and a folder that cannot be opened, whose path is
  // too long, between them: every error stays in its place.
  const std::string folder = (dir_ / "art").native();
  for (int i = 0; i < 300; ++i) {
    const std::string name = "art/" + std::string(1, static_cast<char>('a' + i % 5)) + "/" +
                             std::to_string(1000 + i);
    if (i % 17 == 0) {
      Write(name + ".eps", "%!PS-Adobe-3.0\n%%Creator: one line only\n");
    } else if (i % 11 == 0) {
      Write(name + ".ai", std::string(40, 'n'));
    } else {
      Write(name + ".ai", "%!PS-Adobe-3.0\n%%Creator: Tool " + std::to_string(i) + "\n" +
                              "%%AI8_CreatorVersion: " + std::to_string(i) + ".0\n");
    }
  }
  const fs::path deep_base = dir_ / "art" / "c";
  fs::create_directory(deep_base / "z.ai");  // a folder with a candidate name is walked
  const DeepChain deep(deep_base, 17);
  const RunOutcome one = RunWith({"-r", "-j", "1", folder, (dir_ / "missing.ai").native()});
  EXPECT_EQ(one.status, kExitSomeFailed);
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 300 - 18);
  EXPECT_NE(one.err.find("File name too long"), std::string::npos) << one.err;
  for (const char* jobs : {"2", "3", "16"}) {
    const RunOutcome many = RunWith({"-r", "-j", jobs, folder, (dir_ / "missing.ai").native()});
    EXPECT_EQ(many.status, one.status) << jobs;
    EXPECT_EQ(many.out, one.out) << jobs;
    EXPECT_EQ(many.err, one.err) << jobs;
    const RunOutcome json = RunWith({"--json", "-r", "-j", jobs, folder});
    EXPECT_EQ(json.out, RunWith({"--json", "-r", "-j1", folder}).out) << jobs;
  }
  // Every file inspected: status 0 with jobs too.
  for (int i = 0; i < 40; ++i) Write("good/" + std::to_string(i) + ".ai", "%!" + kGoodHeader);
  const RunOutcome good = RunWith({"-r", "-j", "4", (dir_ / "good").native()});
  EXPECT_EQ(good.status, kExitInspected);
  EXPECT_EQ(std::count(good.out.begin(), good.out.end(), '\n'), 40);
  EXPECT_EQ(good.err, "");
}

TEST_F(ScanCliTest, ProgressLineIsDrawnOnlyWhenAskedAndClearedAtTheEnd) {
  const std::string folder = (dir_ / "art").native();
  Write("art/a.ai", "%!" + kGoodHeader);
  Write("art/b.ai", std::string(40, 'n'));
  Options options = ParseArguments({"-r", folder}).options;
  for (const unsigned jobs : {1u, 4u}) {
    options.jobs = jobs;
    StringOutput out, err;
    EXPECT_EQ(scan::Run(options, out, err, true), kExitInspected);
    EXPECT_EQ(out.text, RunWith({"-r", folder}).out);
    // The first file draws the line at once (the walk may have found more by then); the end
    // clears it.
    EXPECT_TRUE(err.text.starts_with("\r1 of ")) << jobs;
    if (jobs == 1) {
      EXPECT_TRUE(err.text.starts_with("\r1 of 1 files\x1b[K"));
    }
    EXPECT_TRUE(err.text.ends_with("\r\x1b[K")) << jobs;

    StringOutput quiet_out, quiet_err;
    EXPECT_EQ(scan::Run(options, quiet_out, quiet_err, false), kExitInspected);
    EXPECT_EQ(quiet_err.text, "") << jobs;
  }
}

TEST_F(ScanCliTest, RunReportsAnUnwritableOutput) {
  StringOutput out, err;
  out.broken = true;
  Options options;
  options.paths = {Write("good.ai", "%!" + kGoodHeader)};
  EXPECT_EQ(scan::Run(options, out, err), kExitSomeFailed);
  EXPECT_EQ(err.text, "orvanta-scan: the output could not be written\n");
}

}  // namespace
}  // namespace orvanta::scan
