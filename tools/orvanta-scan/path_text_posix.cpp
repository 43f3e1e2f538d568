// Paths on POSIX: bytes that are not UTF-8 travel as U+DC80..U+DCFF and back.
#include "path_text.h"

#include <orvanta/text.h>

namespace orvanta::scan {

std::u16string PathText(std::string_view bytes) { return PathFromNative(bytes); }

std::string PathBytes(std::u16string_view text) { return NativeFromPath(text).value_or(ToUtf8(text)); }

bool BackslashSeparatesFolders() { return false; }

}  // namespace orvanta::scan
