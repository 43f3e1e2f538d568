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
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("orvanta-files-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(dir_));
    dir_.make_preferred();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::u16string Write(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return test::NativePath(path);
  }

  fs::path dir_;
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
