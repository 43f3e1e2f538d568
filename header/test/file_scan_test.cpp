// Scanning real files: what is the same on every system.
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace orvanta {
namespace {

namespace fs = std::filesystem;

using test::kHeader;
using test::kExpected;

// Runs each test in a fresh folder.
class FileScanTest : public testing::Test {
 protected:
  std::u16string Write(const std::string& name, const std::string& content) {
    return test::NativePath(folder_.Write(name, content));
  }

  test::TemporaryFolder folder_{"orvanta-files"};
  const fs::path dir_ = folder_.Path();
};

TEST_F(FileScanTest, ReadsTheWholeFileAndScansIt) {
  EXPECT_EQ(ScanHeader(Write("logo.ai", "%!" + kHeader + std::string(500, 'x'))), kExpected);
  EXPECT_EQ(ScanHeader(Write("plain.eps", std::string(5000, 'y'))), HeaderInfo{});
  EXPECT_EQ(ScanHeader(Write("empty.ai", "")), HeaderInfo{});
  EXPECT_EQ(ScanHeader(Write("short.ai", kHeader.substr(0, 30))), HeaderInfo{});
}

TEST_F(FileScanTest, FindsAMarkerThatStraddlesTwoReads) {
  // Reads come in pieces of 512 KiB (POSIX) or 1 MiB (Windows); the marker starts 5 bytes before
  // a piece ends.
  for (const std::size_t piece : {std::size_t{1} << 19, std::size_t{1} << 20}) {
    std::string content(piece - 7, '\xAB');
    content += "%!" + kHeader + std::string(2 * piece, 'z');
    EXPECT_EQ(ScanHeader(Write("big.ai", content)), kExpected) << piece;
  }
}

TEST(BundledSamples, GiveTheirHeadersTexts) {
  const fs::path examples = ORVANTA_EXAMPLES_DIR;
  EXPECT_EQ(ScanHeader(test::NativePath(examples / "sample.ai")), kExpected);
  EXPECT_EQ(ScanHeader(test::NativePath(examples / "sample.eps")),
            (HeaderInfo{true, u"Adobe Illustrator(R) 8.0", u"8"}));
  EXPECT_EQ(ScanHeader(test::NativePath(examples / "no-header.eps")), HeaderInfo{});
}

}  // namespace
}  // namespace orvanta
