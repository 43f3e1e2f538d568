// Fuzz target: the scan over bytes in memory, checked against the plain reference.
#include "marker_search.h"
#include "scan.h"
#include "reference.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace {

using namespace orvanta;
using reference::Expect;

// Character sets the library is asked to decode with; the first two the reference knows itself.
constexpr const char* kCharsets[] = {"ISO-8859-1", "ANSI_X3.4-1968", "UTF-8", "CP932", "EUC-JP"};

std::span<const std::byte> AsBytes(const std::uint8_t* data, std::size_t n) {
  return {reinterpret_cast<const std::byte*>(data), n};
}

// The outcome for a block when the reference cannot decode the character set itself: the zero
// cut, the line rule and the prefixes are still the reference's own.
HeaderInfo ReferenceWithLibraryDecoding(const std::uint8_t* block, std::size_t n,
                                        const std::string& charset) {
  const std::size_t cut = reference::BeforeZero(block, n);
  const std::u16string text =
      DecodeBytes(std::string_view(reinterpret_cast<const char*>(block), cut), charset);
  // Code page 932 decodes as Windows does, by the recorded table; the others as the system's
  // converter gives it when it writes UTF-16 itself.
  const std::u16string expected = charset == "CP932"
                                      ? reference::DecodeWithTable(block, cut, 932)
                                      : reference::DecodeWithSystem(block, cut, charset.c_str());
  Expect(text == expected, "decoding");
  // Every character set in use is a superset of ASCII: pure ASCII decodes unit for unit.
  bool ascii = true;
  for (std::size_t i = 0; i < cut; ++i) ascii = ascii && block[i] < 0x80;
  if (ascii) {
    Expect(text == reference::Decode(block, cut, reference::Charset::kLatin1), "ASCII decoding");
  }
  return reference::FromLines(reference::Lines(text));
}

HeaderInfo ReferenceBlock(const std::uint8_t* block, std::size_t n, int charset) {
  if (charset == 0) return reference::FromBlock(block, n, reference::Charset::kLatin1);
  if (charset == 1) return reference::FromBlock(block, n, reference::Charset::kAscii);
  return ReferenceWithLibraryDecoding(block, n, kCharsets[charset]);
}

// Feeds the search, with the given kernel, the image in pieces whose sizes come from `seed`.
// Each piece is copied into a block of its own size that is freed before the next one comes,
// so a search that reads past a piece, or keeps a pointer into one, is caught by
// AddressSanitizer.
void CheckSearchInPieces(const std::uint8_t* data, std::size_t n, std::uint8_t seed,
                         SearchKernel kernel, std::optional<std::size_t> expected) {
  HeaderSearch search(n, kernel);
  std::uint32_t state = std::uint32_t{seed} * 2654435761u + 1u;
  // The outcome is settled once the block has arrived, or once the last start that may be
  // examined has its 12 bytes.
  const std::size_t settled = expected ? std::min(*expected + 92, n) : n > 30 ? n - 19 : 0;
  std::size_t taken = 0;
  for (;;) {
    // A position is reported only once it is certain, and as soon as its 12 bytes are there.
    if (search.Found()) Expect(search.Found() == expected, "search in pieces: wrong position");
    if (expected && taken >= *expected + 12) {
      Expect(search.Found() == expected, "search in pieces: marker not reported in time");
    }
    Expect(search.Complete() == (taken >= settled), "search in pieces: completeness");
    if (taken == n) break;
    state = state * 1103515245u + 12345u;
    // Mostly small pieces, sometimes none at all, sometimes a large one.
    const std::uint32_t r = state >> 16;
    const std::size_t piece = std::min<std::size_t>(n - taken, r % 8 == 0 ? r % 512 : r % 24);
    auto* copy = static_cast<std::byte*>(std::malloc(piece == 0 ? 1 : piece));
    if (piece != 0) std::memcpy(copy, data + taken, piece);
    search.Take({copy, piece});
    std::free(copy);
    taken += piece;
  }
  Expect(search.Found() == expected, "search in pieces: final position");
  if (expected) {
    const std::span<const std::byte> block = search.Block();
    Expect(block.size() == settled - *expected - 12 &&
               std::memcmp(block.data(), data + *expected + 12, block.size()) == 0,
           "search in pieces: the block");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  // The first byte chooses the character set, the second how the bytes arrive in pieces.
  if (size < 2) return 0;
  const int charset = input[0] % 5;
  const std::uint8_t seed = input[1];
  const std::uint8_t* data = input + 2;
  const std::size_t n = size - 2;
  const std::string name = kCharsets[charset];

  const std::optional<std::size_t> marker = reference::Find(data, n);
  Expect(FindMarker(AsBytes(data, n)) == marker, "FindMarker");

  HeaderInfo expected;
  if (marker) {
    const std::size_t begin = *marker + 12;
    const std::size_t end = std::min(*marker + 92, n);
    expected = ReferenceBlock(data + begin, end - begin, charset);
  }
  Expect(ScanBytes(AsBytes(data, n), name) == expected, "ScanBytes");
  // The same bytes in pieces of a size the input chooses, after a first piece of another.
  const std::size_t piece = 1 + seed % 64;
  const std::size_t first = 1 + (seed / 64) * 13;
  Expect(ScanPieces(AsBytes(data, n), name, first, piece) == expected, "ScanPieces");

  // The block rule on its own, over a block of any length.
  Expect(HeaderFromBlock(AsBytes(data, n), name) == ReferenceBlock(data, n, charset),
         "HeaderFromBlock");

  // The line rule over any UTF-16 text, lone surrogates and all.
  std::u16string text;
  for (std::size_t i = 0; i + 1 < n; i += 2) {
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  Expect(SplitLines(text) == reference::Lines(text), "SplitLines");

  // Every kernel the processor has, not only the one the search chooses.
  for (const SearchKernel kernel : AvailableKernels()) {
    CheckSearchInPieces(data, n, seed, kernel, marker);
  }
  return 0;
}
