// The steps of a header scan: the marker search, the block's texts and the line rule.
#pragma once

#include <orvanta/header.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Scans a file image already in memory, decoding the header with the given character set.
HeaderInfo ScanBytes(std::span<const std::byte> image, const std::string& charset);

// Returns the position of the first header marker that the search examines, if any.
std::optional<std::size_t> FindMarker(std::span<const std::byte> image);

// Turns the bytes after the marker into the outcome (the zero cut, decoding and the line rule).
HeaderInfo HeaderFromBlock(std::span<const std::byte> block, const std::string& charset);

// Splits text into lines; CR LF, a lone LF and a lone CR each end one line.
std::vector<std::u16string> SplitLines(std::u16string_view text);

}  // namespace orvanta
