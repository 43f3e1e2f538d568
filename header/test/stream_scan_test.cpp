// The scan of bytes handed in: the same outcome as the scan of the same bytes in memory, with the
// size known beforehand or only at the end, whatever the pieces.
#include <orvanta/stream_scan.h>

#include "scan.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orvanta {
namespace {

using test::Bytes;

const std::string kLatin1 = "ISO-8859-1";

HeaderInfo Streamed(const std::vector<std::byte>& image, std::optional<std::uint64_t> size, std::size_t piece) {
  StreamScan scan(size);
  for (std::size_t at = 0; at < image.size(); at += piece) {
    scan.Take(std::span(image).subspan(at, std::min(piece, image.size() - at)));
  }
  EXPECT_EQ(scan.Taken(), image.size());
  return scan.Finish();
}

TEST(StreamScan, OfUnknownSizeDecidesTheTailRuleAtTheEnd) {
  const std::string header = "%!PS-Adobe-3.0\n%%Creator: Tool 1.0\n%%AI8_CreatorVersion: 2.0\n";
  const std::string filler(19, 'x');
  const std::string images[] = {
      "",
      "x",
      header,                                            // the block reaches the end
      header + std::string(200, 'y'),                    // the block is cut at 80 bytes
      std::string(50, 'x') + "PS-Adobe-3.0" + filler,    // the marker at N - 31: a header
      std::string(50, 'x') + "PS-Adobe-3.0" + std::string(18, 'x'),  // at N - 30: none
      std::string(50, 'x') + "PS-Adobe-3.0",             // at the very end: none
      "PS-Adobe-3.0" + filler,                           // 31 bytes: a header
      "PS-Adobe-3.0" + std::string(18, 'x'),             // 30 bytes: none
      // The first marker near the end hides no later one: there is none after it.
      std::string(10, 'x') + "PS-Adobe-3.0PS-Adobe-3.0" + std::string(10, 'x'),
      std::string(100000, 'p') + header + std::string(40, 'z'),
  };
  for (const std::string& text : images) {
    const std::vector<std::byte> image = Bytes(text);
    const HeaderInfo expected = ScanBytes(image, AnsiCodePage());
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, image.size() + 1}) {
      EXPECT_EQ(Streamed(image, std::nullopt, piece), expected) << text.size() << " bytes in pieces of " << piece;
      EXPECT_EQ(Streamed(image, image.size(), piece), expected) << text.size() << " bytes in pieces of " << piece;
    }
  }
}

TEST(StreamScan, AgreesWithTheScanInMemoryOnRandomImages) {
  std::mt19937 random(2027);
  const std::string alphabet = "PS-Adobe3.0\n%!";
  for (int round = 0; round < 3000; ++round) {
    std::string text(random() % 160, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    if (text.size() >= 12 && random() % 2 == 0) text.replace(random() % (text.size() - 11), 12, "PS-Adobe-3.0");
    const std::vector<std::byte> image = Bytes(text);
    const std::size_t piece = 1 + random() % 40;
    ASSERT_EQ(Streamed(image, std::nullopt, piece), ScanBytes(image, AnsiCodePage())) << "round " << round;
  }
}

TEST(StreamScan, RefusesTwoGibibytesBeforeOrAfterTheBytes) {
  const std::uint64_t limit = std::uint64_t{1} << 31;
  EXPECT_THROW(StreamScan{limit}, EStreamError);
  EXPECT_NO_THROW(StreamScan{limit - 1});

  // Of unknown size: known only once they have arrived. The header comes first, so that the
  // rest is only counted.
  const std::vector<std::byte> header = Bytes("%!PS-Adobe-3.0\n%%Creator: x\n%%AI8_CreatorVersion: 1\n" + std::string(100, ' '));
  const std::vector<std::byte> zeros(std::size_t{1} << 20);
  auto fed = [&](std::uint64_t total) {
    auto scan = std::make_unique<StreamScan>(std::nullopt);
    scan->Take(header);
    for (std::uint64_t taken = header.size(); taken < total;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), total - taken));
      scan->Take(std::span(zeros).first(n));
      taken += n;
    }
    return scan;
  };
  const auto below = fed(limit - 1);
  EXPECT_FALSE(below->TooLarge());
  EXPECT_TRUE(below->Finish().found);
  below->Take(std::span(zeros).first(1));
  EXPECT_TRUE(below->TooLarge());
  try {
    below->Finish();
    ADD_FAILURE() << "2 GiB of standard input were not refused";
  } catch (const EStreamError& e) {
    EXPECT_EQ(e.Message(), u"メモリーストリームを拡張しているときにメモリーが不足しました");
  }
}

TEST(StreamScan, AReadFailureIsTheLoadersReadError) {
  const EReadError failure = ReadFailure();
  EXPECT_EQ(failure.Message(), u"ストリームからの読み取りエラー");
}

}  // namespace
}  // namespace orvanta
