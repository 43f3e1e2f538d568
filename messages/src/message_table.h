// The numbers of the source texts in the executable's string tables (Windows).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace orvanta::messages {

// One source text and the number of its string in each language's table.
struct MessageEntry {
  std::string_view source;
  unsigned id;
};

// Returns the table ordered by source text, for a binary search.
template <std::size_t N>
constexpr std::array<MessageEntry, N> SortedBySource(std::array<MessageEntry, N> table) {
  std::sort(table.begin(), table.end(),
            [](const MessageEntry& a, const MessageEntry& b) { return a.source < b.source; });
  return table;
}

// Every source text of the catalog, ordered by source text; generated from the catalog.
extern const std::span<const MessageEntry> kMessageTable;

}  // namespace orvanta::messages
