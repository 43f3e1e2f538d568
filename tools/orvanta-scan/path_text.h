// A path's bytes, as the tool carries paths, and its text, as the library takes it: the file
// system's own bytes on POSIX; on Windows UTF-8, in which a lone surrogate of a name keeps the
// three bytes of its value, so that every UTF-16 name survives the trip.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::scan {

// Returns the text of a path's bytes.
std::u16string PathText(std::string_view bytes);

// Returns the bytes of a path's text.
std::string PathBytes(std::u16string_view text);

// Returns whether a backslash separates a path's folders, as on Windows, whose names hold no
// control character either.
bool BackslashSeparatesFolders();

}  // namespace orvanta::scan
