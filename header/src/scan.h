// The steps of a header scan: the marker search, the block's texts and the line rule.
#pragma once

#include <orvanta/header.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

class HeaderSearch;

namespace os {
class ReadOnlyFile;
}

// Scans bytes already in memory, decoding the header with the given character set.
HeaderInfo ScanBytes(std::span<const std::byte> image, const std::string& charset);

// Scans bytes that arrive as a first piece of `first` bytes, then in pieces of `piece` bytes.
HeaderInfo ScanPieces(std::span<const std::byte> image, const std::string& charset,
                      std::size_t first, std::size_t piece);

// Returns the outcome of a search that is complete.
HeaderInfo HeaderFromSearch(const HeaderSearch& search, const std::string& charset);

// The same with the user's code page (AnsiCodePage), loaded only for a header that needs it.
HeaderInfo HeaderFromSearch(const HeaderSearch& search);

// A file of this size or more is refused before any read, as it was when files were held whole
// in a signed 32-bit count; a larger file is never truncated to fit.
inline constexpr std::uint64_t kLargestFileSize = std::uint64_t{1} << 31;

// The message of a file of kLargestFileSize bytes or more, and the failure that carries it.
inline constexpr std::u16string_view kTooLargeText =
    u"メモリーストリームを拡張しているときにメモリーが不足しました";
EStreamError TooLargeError();

// How far a file is read: to its size, so that a file that cannot be read whole fails, or only
// until the header's block is complete.
enum class ReadExtent { kWholeFile, kUntilHeader };

// Scans the file at `path`, reading as far as `extent` says; throws as ScanHeader does.
HeaderInfo ScanFile(std::u16string_view path, ReadExtent extent);

// Reads an open file through the one buffer as far as `extent` says, closes it and scans what
// was read; throws as ScanHeader does, except that running out of memory may be std::bad_alloc.
HeaderInfo ScanOpenFile(os::ReadOnlyFile& file, ReadExtent extent);

// The size of the one buffer a file is read through; tests make it small so that the marker, the
// block and its line breaks straddle pieces.
std::size_t& ReadPieceSize();

// Returns the position of the first header marker that the search examines, if any.
std::optional<std::size_t> FindMarker(std::span<const std::byte> image);

// Turns the bytes after the marker into the outcome (the zero cut, decoding and the line rule).
HeaderInfo HeaderFromBlock(std::span<const std::byte> block, const std::string& charset);

// Returns the part of the block that is decoded: the bytes before its first zero byte.
std::span<const std::byte> BytesBeforeZero(std::span<const std::byte> block);

// Turns the decoded block into the outcome: the file version from its second line less the first
// 11 characters, the creator version from its third less 22.
HeaderInfo HeaderFromText(std::u16string_view text);

// Splits text into lines; CR LF, a lone LF and a lone CR each end one line.
std::vector<std::u16string> SplitLines(std::u16string_view text);

}  // namespace orvanta
