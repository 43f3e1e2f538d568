// The marker search over a file that arrives in pieces, and the block collected after the marker.
#pragma once

#include <array>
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

// Finds the first marker at p < N - 30 in a file of N bytes that arrives in pieces, in order,
// and collects the at most 80 bytes that follow it. Nothing of a piece is kept but the few bytes
// a marker split between two pieces needs.
class HeaderSearch {
 public:
  // Uses the fastest kernel the processor has, or the one given.
  explicit HeaderSearch(std::uint64_t file_size);
  HeaderSearch(std::uint64_t file_size, SearchKernel kernel);

  // Takes the file's next piece; all pieces together are at most the file's size.
  void Take(std::span<const std::byte> piece);

  // Returns the marker's position once it has been found.
  std::optional<std::uint64_t> Found() const { return found_; }

  // Returns true once no later piece can change the outcome: the block is whole, or no start
  // that may be examined is left.
  bool Complete() const;

  // Returns the block after the marker as far as it has arrived; whole once Complete().
  std::span<const std::byte> Block() const { return {block_.data(), block_size_}; }

 private:
  // Examines the starts that straddle the previous pieces and this one.
  void SearchAcross(std::span<const std::byte> piece);
  // Examines the starts whose 12 bytes all lie in the piece.
  void SearchWithin(std::span<const std::byte> piece);
  // Keeps the last bytes, whose starts need the next piece to be judged.
  void Carry(std::span<const std::byte> piece);
  // Copies what the piece holds of the block.
  void Collect(std::span<const std::byte> piece);

  std::uint64_t size_;
  std::uint64_t limit_;  // the first start that is not examined
  SearchKernel kernel_;
  std::uint64_t taken_ = 0;  // the bytes of the file taken so far
  std::array<std::byte, kMarker.size() - 1> carry_{};
  std::size_t carried_ = 0;  // the bytes just before the current piece, in carry_
  std::optional<std::uint64_t> found_;
  std::array<std::byte, kHeaderBlockSize> block_{};
  std::size_t block_size_ = 0;
};

}  // namespace orvanta
