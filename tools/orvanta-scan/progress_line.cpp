// Drawing and clearing the progress line, cut to the terminal's width so that it never wraps:
// a wrapped line would leave its first rows behind at every redraw.
#include "progress_line.h"

#include "tool_texts.h"

#include <string>

namespace orvanta::scan {
namespace {

// Returns whether the code point takes two columns: the East Asian wide and full-width blocks.
constexpr bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

namespace {

// Counts the terminal columns of the text's characters from its start, up to `limit`; returns
// the columns counted and sets `fits` to the length in bytes of the part within the limit.
std::size_t MeasureColumns(std::string_view text, std::size_t limit, std::size_t& fits) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    const std::size_t width = IsWide(c) ? 2u : 1u;
    if (used + width > limit) {
      fits = i;
      return used;
    }
    used += width;
    i += length;
  }
  fits = text.size();
  return used;
}

}  // namespace

std::size_t ColumnsOf(std::string_view text) {
  std::size_t fits = 0;
  return MeasureColumns(text, static_cast<std::size_t>(-1), fits);
}

std::string_view CutToColumns(std::string_view text, std::size_t columns) {
  std::size_t fits = 0;
  MeasureColumns(text, columns, fits);
  return text.substr(0, fits);
}

void ProgressLine::Done() {
  ++done_;
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string done = std::to_string(done_);
  const std::string found = std::to_string(found_.load(std::memory_order_relaxed));
  const std::string text =
      seconds >= 0.5
          ? messages::Fill(Translated(done_ == 1 ? messages::kProgressOneWithRate : messages::kProgressWithRate),
                           {done, found, std::to_string(static_cast<long long>(static_cast<double>(done_) / seconds))})
          : messages::Fill(Translated(done_ == 1 ? messages::kProgressOne : messages::kProgress), {done, found});
  // The last column is left free: a character written there makes some terminals wrap.
  const int columns = terminal_->Columns();
  const std::string_view shown =
      columns > 0 ? CutToColumns(text, static_cast<std::size_t>(columns - 1)) : std::string_view(text);
  terminal_->Show(shown);
  drawn_ = true;
}

void ProgressLine::Clear() {
  if (!drawn_) return;
  terminal_->Erase();
  drawn_ = false;
}

}  // namespace orvanta::scan
