// The header search and the block-to-texts steps, over bytes already in memory.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "marker_search.h"
#include "scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvanta {

MarkerSearch::MarkerSearch(std::uint64_t file_size)
    // Positions p < N - 30 are examined; N <= 30 examines none.
    : limit_(file_size > kTailMargin ? file_size - kTailMargin : 0) {}

void MarkerSearch::Advance(const std::byte* image, std::size_t available) {
  if (found_) return;
  // A start p can be judged once its 12 bytes have arrived.
  const std::uint64_t judgeable = available >= kMarker.size() ? available - kMarker.size() + 1 : 0;
  const auto end = static_cast<std::size_t>(std::min(judgeable, limit_));
  const auto* bytes = reinterpret_cast<const unsigned char*>(image);
#if defined(__SSE2__)
  // Thirty-two starts at a time: a start is worth comparing only when the marker's first and
  // last bytes are both in place, which on most data rules out all of them at once. Stopping
  // memchr at every 'P' instead costs about a tenth of the read on binary data. The loads reach
  // byte at + 42 at most, which has arrived because at + 32 <= end <= available - 11.
  const __m128i first = _mm_set1_epi8(kMarker.front());
  const __m128i last = _mm_set1_epi8(kMarker.back());
  auto candidates = [&](std::size_t from) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
    const __m128i tails =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + kMarker.size() - 1));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
  };
  std::size_t at = next_;
  for (; at + 32 <= end; at += 32) {
    std::uint32_t mask = candidates(at) | candidates(at + 16) << 16;
    while (mask != 0) {
      const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(mask));
      if (std::memcmp(bytes + start, kMarker.data(), kMarker.size()) == 0) {
        found_ = start;
        return;
      }
      mask &= mask - 1;
    }
  }
  next_ = at;
#endif
  while (next_ < end) {
    const void* hit = std::memchr(bytes + next_, kMarker.front(), end - next_);
    if (hit == nullptr) {
      next_ = end;
      break;
    }
    const auto p = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
    if (std::memcmp(bytes + p, kMarker.data(), kMarker.size()) == 0) {
      found_ = p;
      return;
    }
    next_ = p + 1;
  }
}

std::optional<std::size_t> FindMarker(std::span<const std::byte> image) {
  MarkerSearch search(image.size());
  search.Advance(image.data(), image.size());
  return search.Found();
}

std::span<const std::byte> HeaderBlock(std::span<const std::byte> image, std::size_t marker) {
  const std::size_t begin = marker + kMarker.size();
  return image.subspan(begin, std::min(kHeaderBlockSize, image.size() - begin));
}

HeaderInfo HeaderFromBlock(std::span<const std::byte> block, const std::string& charset) {
  const auto zero = std::find(block.begin(), block.end(), std::byte{0});
  const std::string_view bytes(reinterpret_cast<const char*>(block.data()),
                               static_cast<std::size_t>(zero - block.begin()));
  const std::vector<std::u16string> lines = SplitLines(DecodeBytes(bytes, charset));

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

HeaderInfo ScanBytes(std::span<const std::byte> image, const std::string& charset) {
  const std::optional<std::size_t> marker = FindMarker(image);
  if (!marker) return {};
  return HeaderFromBlock(HeaderBlock(image, *marker), charset);
}

}  // namespace orvanta
