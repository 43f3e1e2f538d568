// Scanning real files: what is the same on every system.
#include "scan.h"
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

TEST_F(FileScanTest, FindsTheHeaderWhereverPiecesOfTheReadEnd) {
  // The marker, its block and the line breaks in it straddle the boundaries of the reads' pieces
  // at every offset; the default piece, too.
  const std::size_t saved = ReadPieceSize();
  for (const std::size_t piece : {std::size_t{16}, std::size_t{37}, saved}) {
    ReadPieceSize() = piece;
    for (std::size_t before = 0; before < 40; ++before) {
      const std::size_t lead = piece > 40 ? piece - before : before;
      const std::string content = std::string(lead, '\xAB') + "%!" + kHeader + std::string(100, 'z');
      EXPECT_EQ(ScanHeader(Write("big.ai", content)), kExpected) << piece << ", " << lead;
    }
  }
  ReadPieceSize() = saved;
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
