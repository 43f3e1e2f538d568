// Paths on Windows: UTF-16 names as UTF-8, a lone surrogate as the three bytes of its value.
#include "path_text.h"

#include <orvanta/text.h>

namespace orvanta::scan {

std::u16string PathText(std::string_view bytes) { return TextFromUtf8KeepingSurrogates(bytes); }

std::string PathBytes(std::u16string_view text) { return Utf8KeepingSurrogates(text); }

bool BackslashSeparatesFolders() { return true; }

}  // namespace orvanta::scan
