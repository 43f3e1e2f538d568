// The marker search, in a form that can follow a buffer as it fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvanta {

inline constexpr std::string_view kMarker = "PS-Adobe-3.0";
inline constexpr std::uint64_t kTailMargin = 30;
inline constexpr std::size_t kHeaderBlockSize = 80;
inline constexpr std::size_t kFileVersionPrefix = 11;
inline constexpr std::size_t kCreatorVersionPrefix = 22;

// The forms of the search's wide step, from the plainest to the widest.
enum class SearchKernel {
  kBytewise,  // memchr for the first byte, then a comparison
  kSse2,      // 32 starts a step with 16-byte vectors
  kAvx2,      // 128 starts a step with 32-byte vectors, where the processor has them
};

// Returns the kernels that this build and this processor can run, the fastest last.
std::span<const SearchKernel> AvailableKernels();

// Finds the first marker at p < N - 30 in an image of N bytes whose front is filled bit by bit.
class MarkerSearch {
 public:
  // Uses the fastest kernel the processor has, or the one given.
  explicit MarkerSearch(std::uint64_t file_size);
  MarkerSearch(std::uint64_t file_size, SearchKernel kernel);

  // Examines what the first `available` bytes of the image allow; call again as more arrive.
  void Advance(const std::byte* image, std::size_t available);

  // Returns the marker's position once it has been found.
  std::optional<std::size_t> Found() const { return found_; }

 private:
  std::uint64_t limit_;
  SearchKernel kernel_;
  std::size_t next_ = 0;
  std::optional<std::size_t> found_;
};

// Returns the at most 80 bytes that follow the marker at `marker`.
std::span<const std::byte> HeaderBlock(std::span<const std::byte> image, std::size_t marker);

}  // namespace orvanta
