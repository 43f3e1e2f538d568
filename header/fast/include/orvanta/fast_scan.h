// The header scan that stops reading once the header is known, for programs that would rather be
// fast than notice a file damaged after its header. The window keeps ScanHeader's whole-file rule.
#pragma once

#include <orvanta/header.h>

#include <string_view>

namespace orvanta {

// Reads the file only until the block after its first marker is complete (to its end when it has
// none); the outcome and the failures are ScanHeader's, except that a read that would fail after
// the block, or a file shorter than its size there, is not noticed.
HeaderInfo ScanHeaderFast(std::u16string_view path);

}  // namespace orvanta
