// The block-to-texts step and the scans of bytes already in memory.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "decode.h"
#include "marker_search.h"
#include "scan.h"

#include <algorithm>
#include <vector>

namespace orvanta {

std::span<const std::byte> BytesBeforeZero(std::span<const std::byte> block) {
  const auto zero = std::find(block.begin(), block.end(), std::byte{0});
  return block.first(static_cast<std::size_t>(zero - block.begin()));
}

HeaderInfo HeaderFromText(std::u16string_view text) {
  const std::vector<std::u16string> lines = SplitLines(text);
  // The prefixes are dropped unread, whatever they say.
  auto without_prefix = [](const std::u16string& line, std::size_t prefix) {
    return line.size() > prefix ? line.substr(prefix) : std::u16string();
  };
  HeaderInfo info;
  info.found = true;
  if (lines.size() > 1) info.fileVersion = without_prefix(lines[1], kFileVersionPrefix);
  if (lines.size() > 2) info.creatorVersion = without_prefix(lines[2], kCreatorVersionPrefix);
  return info;
}

HeaderInfo HeaderFromBlock(std::span<const std::byte> block, const std::string& charset) {
  const std::span<const std::byte> bytes = BytesBeforeZero(block);
  return HeaderFromText(
      DecodeBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, charset));
}

HeaderInfo HeaderFromSearch(const HeaderSearch& search, const std::string& charset) {
  if (!search.Found()) return {};
  return HeaderFromBlock(search.Block(), charset);
}

HeaderInfo HeaderFromSearch(const HeaderSearch& search) {
  if (!search.Found()) return {};
  const std::span<const std::byte> bytes = BytesBeforeZero(search.Block());
  if (AnsiCodePageDeferred() &&
      std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return std::to_integer<unsigned>(b) < 0x80; })) {
    return HeaderFromText(DecodeAscii({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
  }
  return HeaderFromSearch(search, AnsiCodePage());
}

HeaderInfo ScanPieces(std::span<const std::byte> image, const std::string& charset,
                      std::size_t first, std::size_t piece) {
  HeaderSearch search(image.size());
  for (std::size_t at = 0, size = std::max<std::size_t>(first, 1); at < image.size();
       size = std::max<std::size_t>(piece, 1)) {
    const std::size_t length = std::min(size, image.size() - at);
    search.Take(image.subspan(at, length));
    at += length;
  }
  return HeaderFromSearch(search, charset);
}

HeaderInfo ScanBytes(std::span<const std::byte> image, const std::string& charset) {
  return ScanPieces(image, charset, image.size(), image.size());
}

}  // namespace orvanta
