// Decoding with the recorded code-page tables: the format is in header/data/README.md.
#include "code_page_table.h"

#include <cstddef>
#include <cstdint>

namespace orvanta {

extern const unsigned char kCodePageTables[];
extern const std::size_t kCodePageTablesSize;

namespace {

constexpr std::size_t kRowUnits = 257;  // the lead byte, then one unit for each following byte

// One code page's part of the table.
struct Section {
  std::size_t start = 0;  // in units, from the table's start
  unsigned codePage = 0;
  std::size_t leadCount = 0;
};

std::uint16_t Unit(std::size_t index) {
  return static_cast<std::uint16_t>(kCodePageTables[2 * index] | (kCodePageTables[2 * index + 1] << 8));
}

std::optional<Section> FindSection(unsigned code_page) {
  const std::size_t units = kCodePageTablesSize / 2;
  for (std::size_t at = 0; at + 2 + 256 <= units;) {
    const Section section{at, Unit(at), Unit(at + 1)};
    if (section.codePage == code_page) return section;
    at += 2 + 256 + section.leadCount * kRowUnits;
  }
  return std::nullopt;
}

// Returns the index of the lead byte's row, or nothing when the byte leads no pair. Rows are in
// increasing order of their lead byte.
std::optional<std::size_t> FindRow(const Section& section, unsigned char byte) {
  const std::size_t rows = section.start + 2 + 256;
  std::size_t low = 0, high = section.leadCount;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const std::uint16_t lead = Unit(rows + middle * kRowUnits);
    if (lead == byte) return rows + middle * kRowUnits;
    if (lead < byte) low = middle + 1; else high = middle;
  }
  return std::nullopt;
}

}  // namespace

std::optional<unsigned> CharsetCodePage(std::string_view charset) {
  if (charset.size() < 3 || charset.size() > 7) return std::nullopt;
  if ((charset[0] != 'C' && charset[0] != 'c') || (charset[1] != 'P' && charset[1] != 'p')) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (const char c : charset.substr(2)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

bool HasCodePageTable(unsigned code_page) { return FindSection(code_page).has_value(); }

std::u16string DecodeWithCodePageTable(unsigned code_page, std::string_view bytes) {
  const std::optional<Section> section = FindSection(code_page);
  std::u16string out;
  if (!section) return out;
  out.reserve(bytes.size());
  const std::size_t singles = section->start + 2;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (section->leadCount != 0 && i + 1 < bytes.size() && bytes[i + 1] != '\0') {
      if (const std::optional<std::size_t> row = FindRow(*section, byte)) {
        out.push_back(Unit(*row + 1 + static_cast<unsigned char>(bytes[++i])));
        continue;
      }
    }
    out.push_back(Unit(singles + byte));
  }
  return out;
}

}  // namespace orvanta
