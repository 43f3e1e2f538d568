// The file-name rule: only .ai and .eps files are inspected.
#include <orvanta/header.h>

namespace orvanta {

bool IsCandidateFile(std::u16string_view path) {
  // The extension starts at the last full stop, unless a folder or drive delimiter comes later.
  const std::size_t delimiter = path.find_last_of(u".\\:");
  if (delimiter == std::u16string_view::npos || path[delimiter] != u'.') return false;
  const std::u16string_view extension = path.substr(delimiter);

  auto equals_upper = [extension](std::u16string_view upper) {
    if (extension.size() != upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
      char16_t c = extension[i];
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
      if (c != upper[i]) return false;
    }
    return true;
  };
  return equals_upper(u".AI") || equals_upper(u".EPS");
}

}  // namespace orvanta
