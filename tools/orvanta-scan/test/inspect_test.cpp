// Tests of the inspection of real files: the window's texts, refusals and load failures.
#include "inspect.h"
#include "path_text.h"
#include "report.h"
#include "scan_test_support.h"

#include <orvanta/boxes.h>
#include <orvanta/header.h>
#include <orvanta/text.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace orvanta::scan {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using test::CaseName;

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
  const std::string path = c.content ? Write(c.fileName, *c.content) : PathOf(c.fileName);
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
        InspectCase{"Header", "logo.ai", "%!" + kHeader, true,
                    u"Adobe Illustrator(R) 24.0", u"24.1.2", std::nullopt},
        InspectCase{"UpperCaseExtension", "LOGO.EPS", "%!" + kHeader, true,
                    u"Adobe Illustrator(R) 24.0", u"24.1.2", std::nullopt},
        InspectCase{"NonUtf8Name", "\xff\xfe\x80.ai", "%!" + kHeader, true,
                    u"Adobe Illustrator(R) 24.0", u"24.1.2", std::nullopt},
        InspectCase{"NoHeader", "plain.eps", std::string(200, 'x'), false, std::nullopt,
                    std::nullopt, std::nullopt},
        InspectCase{"EmptyFile", "empty.ai", "", false, std::nullopt, std::nullopt, std::nullopt},
        InspectCase{"NoLineOne", "one.ai", kNoLineOne, true, std::nullopt, std::nullopt,
                    MissingLineMessage(1)},
        InspectCase{"NoLineTwo", "two.eps", kNoLineTwo, true, u"Tool 1.0", std::nullopt,
                    MissingLineMessage(2)},
        // The rule decides before the file is read: a refused name is never opened.
        InspectCase{"RefusedExisting", "logo.ai.bak", "%!" + kHeader, false, std::nullopt,
                    std::nullopt, std::u16string(u"not an .ai or .eps file")}),
    CaseName());

TEST_F(ScanCliTest, EveryErrorHasItsKind) {
  const std::string big = Write("big.eps", "");
  fs::resize_file(big, std::uintmax_t{1} << 31);  // sparse: the 2 GiB rule refuses it unread
  struct Case {
    std::string path;
    std::optional<ErrorKind> kind;
  };
  const Case cases[] = {
      {Write("logo.ai", "%!" + kHeader), std::nullopt},
      {Write("plain.eps", "x"), std::nullopt},
      {Write("two.eps", kNoLineTwo), ErrorKind::kStringList},
      {Write("one.ai", kNoLineOne), ErrorKind::kStringList},
      {Write("notes.txt", "text"), ErrorKind::kRefused},
      {PathOf("mistyped-folder"), ErrorKind::kOpen},
      {PathOf("gone.ai"), ErrorKind::kOpen},
      {big, ErrorKind::kStream},
  };
  for (const Case& c : cases) {
    const FileResult result = InspectFile(c.path);
    EXPECT_EQ(result.errorKind, c.kind) << c.path;
    EXPECT_EQ(result.error.has_value(), c.kind.has_value()) << c.path;
  }
  EXPECT_EQ(FolderFailure("art", "Permission denied").errorKind, ErrorKind::kFolder);
  EXPECT_EQ(ErrorKindName(ErrorKind::kOpen), "EFOpenError");
  EXPECT_EQ(ErrorKindName(ErrorKind::kRead), "EReadError");
  EXPECT_EQ(ErrorKindName(ErrorKind::kOutOfMemory), "EOutOfMemory");
}

TEST_F(ScanCliTest, LoadFailuresCarryTheLibrarysMessages) {
  // A name that leads nowhere is told so, whatever its ending: a mistyped folder, a missing file.
  struct Case {
    const char* name;
    std::string reason;
  };
  for (const Case& c : {Case{"gone.ai", Reasons().missingFile}, Case{"absent.txt", Reasons().missingFile},
                        Case{"mistyped-folder", Reasons().missingFile}, Case{"no/such/folder", Reasons().missingFolder}}) {
    const std::string missing = PathOf(c.name);
    const FileResult result = InspectFile(missing);
    EXPECT_FALSE(result.found) << c.name;
    EXPECT_FALSE(result.fileVersion) << c.name;
    ASSERT_TRUE(result.error) << c.name;
    EXPECT_EQ(*result.error, u"ファイル " + PathText(missing) + u" は開けません。 " + PathText(c.reason) + u" ")
        << c.name;
  }

  fs::create_directory(dir_ / "folder.eps");
  const FileResult folder = InspectFile(PathOf("folder.eps"));
  ASSERT_TRUE(folder.error);
  EXPECT_EQ(*folder.error,
            u"ファイル " + PathText(PathOf("folder.eps")) + u" は開けません。 " + PathText(Reasons().folderAsFile) + u" ");
}

}  // namespace
}  // namespace orvanta::scan
