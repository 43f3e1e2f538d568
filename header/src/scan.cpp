// The header search and the block-to-texts steps, over bytes already in memory.
#include <orvanta/header.h>
#include <orvanta/text.h>

#include "marker_search.h"
#include "scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The 32-byte form is compiled for any x86-64 processor and chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANTA_SEARCH_AVX2 1
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
// The C library's header is written for C: clang's C++ does not know its `_Bool`.
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#endif
#endif

namespace orvanta {
namespace {

// Returns the first start in `mask` (bit i stands for the start at + i), lowest first, at which
// the whole marker stands.
template <class Mask>
std::optional<std::size_t> Confirm(const unsigned char* bytes, std::size_t at, Mask mask) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t start = at + static_cast<std::size_t>(std::countr_zero(mask));
    if (std::memcmp(bytes + start, kMarker.data(), kMarker.size()) == 0) return start;
  }
  return std::nullopt;
}

// The wide steps look at many starts at once: a start is worth comparing only when the marker's
// first and last bytes are both in place, which on most data rules out all of them together.
// Stopping memchr at every 'P' instead costs about a tenth of the read on binary data. Each step
// examines `kStep` starts from `at` while at + kStep <= end, so its loads reach byte at + kStep
// + 10 at most, which has arrived because end <= available - 11. Each returns the first start
// it did not examine, or sets `found`.

#if defined(__SSE2__)
std::size_t WideSse2(const unsigned char* bytes, std::size_t at, std::size_t end,
                     std::optional<std::size_t>& found) {
  constexpr std::size_t kStep = 32;
  const __m128i first = _mm_set1_epi8(kMarker.front());
  const __m128i last = _mm_set1_epi8(kMarker.back());
  auto candidates = [&](std::size_t from) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
    const __m128i tails =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + kMarker.size() - 1));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
  };
  for (; at + kStep <= end; at += kStep) {
    const std::uint32_t mask = candidates(at) | candidates(at + 16) << 16;
    if (mask != 0 && (found = Confirm(bytes, at, mask))) return at;
  }
  return at;
}
#endif

#if defined(ORVANTA_SEARCH_AVX2)
// Marks with 0xFF each of the 32 starts from `from` where the marker's first and last bytes stand.
__attribute__((target("avx2"))) inline __m256i Candidates32(const unsigned char* from) {
  const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const __m256i tails =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + kMarker.size() - 1));
  return _mm256_and_si256(_mm256_cmpeq_epi8(heads, _mm256_set1_epi8(kMarker.front())),
                          _mm256_cmpeq_epi8(tails, _mm256_set1_epi8(kMarker.back())));
}

// Joins the marks of 64 starts into one bit each.
__attribute__((target("avx2"))) inline std::uint64_t Bits64(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// Twice the width and one test for 128 starts: about a quarter of the instructions per byte of
// the 16-byte form. On processors that split 32-byte operations in two, the loads still bound it.
__attribute__((target("avx2"))) std::size_t WideAvx2(const unsigned char* bytes, std::size_t at,
                                                      std::size_t end,
                                                      std::optional<std::size_t>& found) {
  constexpr std::size_t kStep = 128;
  for (; at + kStep <= end; at += kStep) {
    const __m256i a = Candidates32(bytes + at);
    const __m256i b = Candidates32(bytes + at + 32);
    const __m256i c = Candidates32(bytes + at + 64);
    const __m256i d = Candidates32(bytes + at + 96);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    if (_mm256_testz_si256(any, any)) continue;
    if ((found = Confirm(bytes, at, Bits64(a, b)))) return at;
    if ((found = Confirm(bytes, at + 64, Bits64(c, d)))) return at;
  }
  return at;
}
#endif

#if defined(ORVANTA_SEARCH_AVX2)
bool ProcessorRunsAvx2() {
#if defined(CPU_FEATURE_ACTIVE)
  // The C library asked the processor when the program started. The compiler's own check asks
  // again, in a constructor that every program using it runs at start, and under a hypervisor
  // each question goes to the hypervisor: that was about a fortieth of a short run.
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return __builtin_cpu_supports("avx2");
#endif
}
#endif

std::vector<SearchKernel> KernelsOfThisProcessor() {
  std::vector<SearchKernel> kernels{SearchKernel::kBytewise};
#if defined(__SSE2__)
  kernels.push_back(SearchKernel::kSse2);
#endif
#if defined(ORVANTA_SEARCH_AVX2)
  if (ProcessorRunsAvx2()) kernels.push_back(SearchKernel::kAvx2);
#endif
  return kernels;
}

}  // namespace

std::span<const SearchKernel> AvailableKernels() {
  static const std::vector<SearchKernel> kernels = KernelsOfThisProcessor();
  return kernels;
}

MarkerSearch::MarkerSearch(std::uint64_t file_size)
    : MarkerSearch(file_size, AvailableKernels().back()) {}

MarkerSearch::MarkerSearch(std::uint64_t file_size, SearchKernel kernel)
    // Positions p < N - 30 are examined; N <= 30 examines none.
    : limit_(file_size > kTailMargin ? file_size - kTailMargin : 0), kernel_(kernel) {}

void MarkerSearch::Advance(const std::byte* image, std::size_t available) {
  if (found_) return;
  // A start p can be judged once its 12 bytes have arrived.
  const std::uint64_t judgeable = available >= kMarker.size() ? available - kMarker.size() + 1 : 0;
  const auto end = static_cast<std::size_t>(std::min(judgeable, limit_));
  const auto* bytes = reinterpret_cast<const unsigned char*>(image);
  switch (kernel_) {
#if defined(ORVANTA_SEARCH_AVX2)
    case SearchKernel::kAvx2:
      next_ = WideAvx2(bytes, next_, end, found_);
      break;
#endif
#if defined(__SSE2__)
    case SearchKernel::kSse2:
      next_ = WideSse2(bytes, next_, end, found_);
      break;
#endif
    default:
      break;
  }
  // What is left over, fewer starts than a wide step takes, goes byte by byte.
  while (!found_ && next_ < end) {
    const void* hit = std::memchr(bytes + next_, kMarker.front(), end - next_);
    if (hit == nullptr) {
      next_ = end;
      break;
    }
    const auto p = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
    if (std::memcmp(bytes + p, kMarker.data(), kMarker.size()) == 0) {
      found_ = p;
      break;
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
