// Tests of orvanta-scan's command line: the option table's parsing, --help and --version.
#include "arguments.h"
#include "scan_test_support.h"

#include <orvanta/boxes.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <thread>

namespace orvanta::scan {
namespace {

using namespace test_support;
using test::CaseName;
using test::Printable;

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
        ArgumentsCase{"UnknownOptionBeatsHelp", {"--help", "-y"}, false, false, false, false, {},
                      "unrecognised option '-y'"},
        ArgumentsCase{"JobsWithoutNumber", {"-r", "d", "-j"}, false, false, false, false, {},
                      "option '-j' needs a number"},
        ArgumentsCase{"NoJobs", {"-r", "-j", "0", "d"}, false, false, false, false, {},
                      "invalid number of jobs '0'"},
        ArgumentsCase{"JobsNotANumber", {"-r", "--jobs=four", "d"}, false, false, false, false, {},
                      "invalid number of jobs 'four'"},
        // Combined short options, as getopt takes them.
        ArgumentsCase{"CombinedFlags", {"-rh", "d"}, false, true, true, false, {"d"}, ""},
        ArgumentsCase{"UnknownLetterInCombined", {"-rxq", "d"}, false, false, false, false, {},
                      "unrecognised option '-x' in '-rxq'"},
        ArgumentsCase{"WholeCharacterOfCombined", {"-r\xc3\xa9", "d"}, false, false, false, false, {},
                      "unrecognised option '-\xc3\xa9' in '-r\xc3\xa9'"},
        ArgumentsCase{"ControlInCombinedShownEscaped", {"-r\x1b", "d"}, false, false, false, false, {},
                      "unrecognised option '-\\u001b' in '-r\\u001b'"},
        ArgumentsCase{"CombinedEndingInJobsWithoutNumber", {"d", "-rj"}, false, false, false, false, {},
                      "option '-j' needs a number"},
        ArgumentsCase{"NumberTakesTheRestOfCombined", {"-rj8q", "d"}, false, false, false, false, {},
                      "invalid number of jobs '8q'"},
        ArgumentsCase{"TooManyJobs", {"-r", "-j99999", "d"}, false, false, false, false, {},
                      "invalid number of jobs '99999'"}),
    CaseName());

TEST(FilesFromOption, TakesAFileAndMakesPathsOptional) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> list;
    bool nul;
    std::vector<std::string> paths;
    std::string error;
  };
  const Case cases[] = {
      {{"--files-from", "list"}, "list", false, {}, ""},
      {{"--files-from=-", "-0"}, "-", true, {}, ""},
      {{"a.ai", "--null", "--files-from", "l", "b.ai"}, "l", true, {"a.ai", "b.ai"}, ""},
      {{"-0q", "--files-from", "l"}, "l", true, {}, ""},
      {{"--files-from"}, std::nullopt, false, {}, "option '--files-from' needs a file"},
      {{"--files-from="}, std::nullopt, false, {}, "a file's name cannot be empty"},
      {{"-0", "a.ai"}, std::nullopt, false, {}, "-0 separates the paths of --files-from"},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = ParseArguments(c.arguments);
    if (!c.error.empty()) {
      ASSERT_TRUE(parsed.usageError) << c.error;
      EXPECT_NE(parsed.usageError->find(c.error), std::string::npos) << *parsed.usageError;
      continue;
    }
    ASSERT_FALSE(parsed.usageError) << *parsed.usageError;
    EXPECT_EQ(parsed.options.filesFrom, c.list);
    EXPECT_EQ(parsed.options.nullSeparated, c.nul);
    EXPECT_EQ(parsed.options.paths, c.paths);
  }
}

TEST(FastOption, IsOffUnlessAskedAndTakesNoValue) {
  EXPECT_FALSE(ParseArguments({"a.ai"}).options.fast);
  const ParsedArguments fast = ParseArguments({"a.ai", "--fast"});
  EXPECT_FALSE(fast.usageError);
  EXPECT_TRUE(fast.options.fast);
  EXPECT_EQ(fast.options.paths, std::vector<std::string>{"a.ai"});
  const ParsedArguments valued = ParseArguments({"--fast=yes", "a.ai"});
  ASSERT_TRUE(valued.usageError);
  EXPECT_NE(valued.usageError->find("unrecognised option '--fast=yes'"), std::string::npos);
}

TEST(FixedTexts, VersionAndMissingLine) {
  EXPECT_EQ(VersionText(),
            "orvanta-scan 1.0.0.1001\n"
            "Copyright (C) 2026 Orvanta team\n"
            "License MIT: <https://opensource.org/licenses/MIT>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  EXPECT_EQ(MissingLineMessage(1), u"リストのインデックスが範囲を超えています (1)");
  EXPECT_EQ(MissingLineMessage(2), u"リストのインデックスが範囲を超えています (2)");
  EXPECT_NE(HelpText().find("Usage: orvanta-scan [OPTION]... PATH..."), std::string::npos);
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
  EXPECT_TRUE(parsed.options.recursive);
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
                    JobsCase{"LongQuiet", {"-r", "d", "--quiet"}, 0, true},
                    JobsCase{"CombinedFlags", {"-rq", "d"}, 0, true},
                    JobsCase{"CombinedJoinedNumber", {"-rj8", "d"}, 8, false},
                    JobsCase{"CombinedSeparateNumber", {"-qrj", "8", "d"}, 8, true}),
    CaseName());

TEST(JobsFor, DefaultIsOnePerProcessor) {
  Options options;
  EXPECT_EQ(JobsFor(options), std::max(1u, std::thread::hardware_concurrency()));
  options.jobs = 5;
  EXPECT_EQ(JobsFor(options), 5u);
}

}  // namespace
}  // namespace orvanta::scan
