// Fuzz target: the file-name rule, checked against a plain statement of it.
#include "reference.h"

#include <orvanta/header.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

// Code units that matter to the rule, and near-misses: letters of the other case, the code units
// next to a..z and A..Z, full-width letters, and letters whose low byte is an ASCII letter.
constexpr char16_t kAlphabet[] = {
    u'.',      u'\\',     u':',      u'/',      u' ',      u'a',      u'A',      u'i',
    u'I',      u'e',      u'E',      u'p',      u'P',      u's',      u'S',      u'x',
    u'`',      u'{',      u'@',      u'[',      u'\0',     u'\uFF41', u'\uFF49', u'\u0141',
    u'\u0161', u'\u0169', u'\u0165', u'\u0170', u'\u0173', u'\u00E1', u'\u0131', u'\u212A',
    char16_t{0xD800}, char16_t{0xDC00}};

bool Is(char16_t c, char16_t upper) { return c == upper || c == upper + 0x20; }

// A path is accepted exactly when it ends in a full stop and then A I, or E P S, in either case.
bool Reference(const std::u16string& path) {
  const std::size_t n = path.size();
  if (n >= 3 && path[n - 3] == u'.' && Is(path[n - 2], u'A') && Is(path[n - 1], u'I')) return true;
  if (n >= 4 && path[n - 4] == u'.' && Is(path[n - 3], u'E') && Is(path[n - 2], u'P') &&
      Is(path[n - 1], u'S')) {
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses how the rest becomes a path: raw UTF-16, or one code unit of the
  // alphabet above per byte, so that near-misses of the extensions come up often.
  if (size == 0) return 0;
  std::u16string path;
  if (data[0] % 2 == 0) {
    for (std::size_t i = 1; i + 1 < size; i += 2) {
      path += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
  } else {
    for (std::size_t i = 1; i < size; ++i) path += kAlphabet[data[i] % std::size(kAlphabet)];
  }
  orvanta::reference::Expect(orvanta::IsCandidateFile(path) == Reference(path), "IsCandidateFile");
  return 0;
}
