// The page's module: the library's marker search and block-to-texts step behind a few C calls
// that the page's script makes. The page reads the file in pieces into the one buffer here, hands
// each piece to the search, decodes the block's bytes with the browser's decoder and hands the
// text back; every rule stays in the library.
#include <orvanta/boxes.h>
#include <orvanta/header.h>

#include "code_page.h"
#include "marker_search.h"
#include "os.h"
#include "scan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using orvanta::HeaderSearch;

// The one buffer every piece of every file is read through.
constexpr std::size_t kBufferSize = std::size_t{1} << 18;
alignas(16) std::array<std::byte, kBufferSize> g_buffer;

// The decoded block (at most one code unit per byte in every code page the page decodes with) or
// a file's name.
std::array<char16_t, std::size_t{1} << 15> g_text;

std::optional<HeaderSearch> g_search;
orvanta::BoxTexts g_boxes;

// What orvanta_text names.
enum Text : int {
  kRefusal = 0,
  kUnknown = 1,
  kSearching = 2,
  kTooLarge = 3,
  kReadError = 4,
  kFileVersion = 10,
  kCreatorVersion = 11,
  kMissingLine = 12,
};

std::u16string_view g_last;

}  // namespace

extern "C" {

std::byte* orvanta_buffer() { return g_buffer.data(); }
std::size_t orvanta_buffer_size() { return g_buffer.size(); }
char16_t* orvanta_text_buffer() { return g_text.data(); }
std::size_t orvanta_text_buffer_size() { return g_text.size(); }

// Starts a file of `size` bytes (a whole number below 2^53); returns 0, or 1 when the file is
// refused for its size before any read.
int orvanta_begin(double size) {
  const auto bytes = static_cast<std::uint64_t>(size);
  g_search.reset();
  g_boxes = {};
  if (bytes >= orvanta::kLargestFileSize) return 1;
  g_search.emplace(bytes);
  return 0;
}

// Hands the next `size` bytes of the file, read into the buffer, to the search.
void orvanta_take(std::size_t size) {
  if (g_search && size <= g_buffer.size()) g_search->Take({g_buffer.data(), size});
}

// Once the whole file has been taken: the block's bytes that are to be decoded, or -1 when the
// file has no header. The bytes are copied to the start of the buffer.
int orvanta_block() {
  if (!g_search || !g_search->Found()) return -1;
  const std::span<const std::byte> bytes = orvanta::BytesBeforeZero(g_search->Block());
  std::copy(bytes.begin(), bytes.end(), g_buffer.begin());
  return static_cast<int>(bytes.size());
}

// Takes the decoded block, `units` code units in the text buffer, or a file without a header
// when `units` is negative, and fills the boxes as the window does.
void orvanta_finish(int units) {
  const orvanta::HeaderInfo info =
      units < 0 ? orvanta::HeaderInfo{}
                : orvanta::HeaderFromText({g_text.data(), static_cast<std::size_t>(units)});
  g_boxes = orvanta::FillBoxes(info);
}

// Returns the Windows code page of a POSIX locale name (NUL-terminated, in the buffer), or 0.
unsigned orvanta_code_page(std::size_t length) {
  const std::string_view name(reinterpret_cast<const char*>(g_buffer.data()),
                              std::min(length, g_buffer.size()));
  return orvanta::LocaleCodePage(name).value_or(0);
}

// Returns true when a name (`length` code units in the text buffer) has an accepted extension.
int orvanta_is_candidate(std::size_t length) {
  return orvanta::IsCandidateFile({g_text.data(), std::min(length, g_text.size())}) ? 1 : 0;
}

// Makes a text the current one; returns its length in code units, or -1 when there is none
// (a box the outcome leaves unfilled). orvanta_text_data gives where it is.
int orvanta_text(int which) {
  auto from = [](const std::optional<std::u16string>& text) -> std::optional<std::u16string_view> {
    if (!text) return std::nullopt;
    return std::u16string_view(*text);
  };
  std::optional<std::u16string_view> text;
  switch (which) {
    case kRefusal: text = orvanta::kRefusalMessage; break;
    case kUnknown: text = orvanta::kUnknownText; break;
    case kSearching: text = orvanta::kSearchingText; break;
    case kTooLarge: text = orvanta::kTooLargeText; break;
    case kReadError: text = orvanta::os::kReadErrorText; break;
    case kFileVersion: text = from(g_boxes.fileVersion); break;
    case kCreatorVersion: text = from(g_boxes.creatorVersion); break;
    case kMissingLine: text = from(g_boxes.missingLine); break;
    default: break;
  }
  if (!text) return -1;
  g_last = *text;
  return static_cast<int>(g_last.size());
}

const char16_t* orvanta_text_data() { return g_last.data(); }

}  // extern "C"
