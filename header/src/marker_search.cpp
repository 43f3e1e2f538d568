// The marker search over bytes that arrive in pieces, with its wide kernels.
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
// + 10 at most, which is there because the bytes up to the last start + 11 are. Each returns the first start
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

// Returns the first of the `starts` starts from `bytes` at which the marker stands; the bytes up
// to start + 11 of the last of them are there.
std::optional<std::size_t> FindWithin(const unsigned char* bytes, std::size_t starts,
                                      SearchKernel kernel) {
  std::optional<std::size_t> found;
  std::size_t next = 0;
  switch (kernel) {
#if defined(ORVANTA_SEARCH_AVX2)
    case SearchKernel::kAvx2:
      next = WideAvx2(bytes, next, starts, found);
      break;
#endif
#if defined(__SSE2__)
    case SearchKernel::kSse2:
      next = WideSse2(bytes, next, starts, found);
      break;
#endif
    default:
      break;
  }
  // What is left over, fewer starts than a wide step takes, goes byte by byte.
  while (!found && next < starts) {
    const void* hit = std::memchr(bytes + next, kMarker.front(), starts - next);
    if (hit == nullptr) break;
    const auto p = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - bytes);
    if (std::memcmp(bytes + p, kMarker.data(), kMarker.size()) == 0) found = p;
    next = p + 1;
  }
  return found;
}

}  // namespace

std::span<const SearchKernel> AvailableKernels() {
  static const std::vector<SearchKernel> kernels = KernelsOfThisProcessor();
  return kernels;
}

HeaderSearch::HeaderSearch(std::uint64_t file_size)
    : HeaderSearch(file_size, AvailableKernels().back()) {}

HeaderSearch::HeaderSearch(std::uint64_t file_size, SearchKernel kernel)
    // Positions p < N - 30 are examined; N <= 30 examines none.
    : size_(file_size), limit_(file_size > kTailMargin ? file_size - kTailMargin : 0), kernel_(kernel) {}

void HeaderSearch::Take(std::span<const std::byte> piece) {
  if (!found_) SearchAcross(piece);
  if (!found_) SearchWithin(piece);
  if (!found_) Carry(piece);
  if (found_) Collect(piece);
  taken_ += piece.size();
}

bool HeaderSearch::Complete() const {
  if (found_) {
    const std::uint64_t begin = *found_ + kMarker.size();
    return block_size_ == std::min<std::uint64_t>(kHeaderBlockSize, size_ - begin);
  }
  // A start p has been judged once its 12 bytes have arrived.
  return limit_ == 0 || taken_ >= limit_ + kMarker.size() - 1;
}

void HeaderSearch::SearchAcross(std::span<const std::byte> piece) {
  if (carried_ == 0) return;
  // The carried bytes and the piece's first ones side by side: every start among the carried
  // bytes whose 12 bytes are there now.
  std::array<std::byte, 2 * (kMarker.size() - 1)> window{};
  std::copy_n(carry_.begin(), carried_, window.begin());
  const std::size_t added = std::min(piece.size(), kMarker.size() - 1);
  std::copy_n(piece.begin(), added, window.begin() + static_cast<std::ptrdiff_t>(carried_));
  const std::size_t filled = carried_ + added;
  const std::uint64_t first = taken_ - carried_;
  for (std::size_t s = 0; s < carried_ && s + kMarker.size() <= filled && first + s < limit_; ++s) {
    if (std::memcmp(window.data() + s, kMarker.data(), kMarker.size()) == 0) {
      found_ = first + s;
      return;
    }
  }
}

void HeaderSearch::SearchWithin(std::span<const std::byte> piece) {
  if (piece.size() < kMarker.size() || taken_ >= limit_) return;
  const std::size_t starts = static_cast<std::size_t>(
      std::min<std::uint64_t>(piece.size() - kMarker.size() + 1, limit_ - taken_));
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  if (const std::optional<std::size_t> at = FindWithin(bytes, starts, kernel_)) found_ = taken_ + *at;
}

void HeaderSearch::Carry(std::span<const std::byte> piece) {
  // The last 11 bytes of all that has arrived hold the starts that are not judged yet.
  if (piece.size() >= carry_.size()) {
    std::copy(piece.end() - static_cast<std::ptrdiff_t>(carry_.size()), piece.end(), carry_.begin());
    carried_ = carry_.size();
    return;
  }
  const std::size_t kept = std::min(carried_, carry_.size() - piece.size());
  std::copy(carry_.begin() + static_cast<std::ptrdiff_t>(carried_ - kept),
            carry_.begin() + static_cast<std::ptrdiff_t>(carried_), carry_.begin());
  std::copy(piece.begin(), piece.end(), carry_.begin() + static_cast<std::ptrdiff_t>(kept));
  carried_ = kept + piece.size();
}

void HeaderSearch::Collect(std::span<const std::byte> piece) {
  // The block starts after the marker, never before this piece: a marker found in it or ending in it.
  const std::uint64_t begin = *found_ + kMarker.size();
  const std::uint64_t end = std::min<std::uint64_t>(begin + kHeaderBlockSize, size_);
  const std::uint64_t from = begin + block_size_;
  const std::uint64_t to = std::min<std::uint64_t>(end, taken_ + piece.size());
  if (from >= to) return;
  const auto skip = static_cast<std::ptrdiff_t>(from - taken_);
  std::copy_n(piece.begin() + skip, static_cast<std::size_t>(to - from), block_.begin() + static_cast<std::ptrdiff_t>(block_size_));
  block_size_ += static_cast<std::size_t>(to - from);
}

std::optional<std::size_t> FindMarker(std::span<const std::byte> image) {
  HeaderSearch search(image.size());
  search.Take(image);
  if (!search.Found()) return std::nullopt;
  return static_cast<std::size_t>(*search.Found());
}

}  // namespace orvanta
