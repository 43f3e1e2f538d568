// How a scan's outcome fills the window's two boxes, for every program that shows it.
#pragma once

#include <orvanta/header.h>

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// The text both boxes show when the file has no header.
inline constexpr std::u16string_view kUnknownText = u"不明";

// The text both boxes and the status line show while a file is being read.
inline constexpr std::u16string_view kSearchingText = u"検索中";

// What the boxes get from one outcome, in the order they are filled.
struct BoxTexts {
  std::optional<std::u16string> fileVersion;     // the first box's text, once it is filled
  std::optional<std::u16string> creatorVersion;  // the second box's text, once it is filled
  std::optional<std::u16string> missingLine;     // the error's message when filling stopped
};

// Returns the message of the error raised when a header lacks the line with this index.
std::u16string MissingLineMessage(int index);

// Fills the boxes in order and stops at the first missing line: without a header both show
// "不明"; otherwise the file version comes first, and a missing line leaves its box and the ones
// after it unfilled, with MissingLineMessage for the line.
BoxTexts FillBoxes(const HeaderInfo& info);

}  // namespace orvanta
