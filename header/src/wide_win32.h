// The library's UTF-16 text as the Windows calls' wchar_t text, and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::os {

inline std::wstring Wide(std::u16string_view text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string FromWide(const wchar_t* text, std::size_t size) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), size);
}

}  // namespace orvanta::os
