// Fuzz target: the scan over bytes in memory, checked against the plain reference.
#include "marker_search.h"
#include "scan.h"
#include "reference.h"

#include <orvanta/header.h>
#include <orvanta/text.h>
#include <sanitizer/asan_interface.h>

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
  // The same text as the system's converter gives when it writes UTF-16 itself.
  Expect(text == reference::DecodeWithSystem(block, cut, charset.c_str()), "decoding");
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

// Feeds the incremental search, with the given kernel, the image in pieces whose sizes come from
// `seed`. Bytes that have not arrived yet are poisoned, so a search that looks at them is caught
// by AddressSanitizer.
void CheckIncrementalSearch(const std::uint8_t* data, std::size_t n, std::uint8_t seed,
                            SearchKernel kernel, std::optional<std::size_t> expected) {
  auto* image = static_cast<std::byte*>(std::malloc(n == 0 ? 1 : n));
  if (n != 0) std::memcpy(image, data, n);
  ASAN_POISON_MEMORY_REGION(image, n);

  MarkerSearch search(n, kernel);
  std::uint32_t state = std::uint32_t{seed} * 2654435761u + 1u;
  std::size_t available = 0;
  for (;;) {
    ASAN_UNPOISON_MEMORY_REGION(image, available);
    search.Advance(image, available);
    // A position is reported only once it is certain, and as soon as its 12 bytes are there.
    if (search.Found()) Expect(search.Found() == expected, "incremental search: wrong position");
    if (expected && available >= *expected + 12) {
      Expect(search.Found() == expected, "incremental search: marker not reported in time");
    }
    if (available == n) break;
    state = state * 1103515245u + 12345u;
    // Mostly small pieces, sometimes none at all, sometimes a large one.
    const std::uint32_t r = state >> 16;
    const std::size_t piece = r % 8 == 0 ? r % 512 : r % 24;
    available = std::min(n, available + piece);
  }
  search.Advance(image, n);
  Expect(search.Found() == expected, "incremental search: final position");

  ASAN_UNPOISON_MEMORY_REGION(image, n);
  std::free(image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  // The first byte chooses the character set, the second how the image arrives in pieces.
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
    CheckIncrementalSearch(data, n, seed, kernel, marker);
  }
  return 0;
}
