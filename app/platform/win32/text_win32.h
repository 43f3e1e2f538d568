// Conversions between the layer's UTF-16 text and the system's wide strings, and window texts.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace orvanta::platform::win32 {

inline std::wstring Wide(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

inline std::u16string U16(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// Returns a window's text.
inline std::u16string WindowText(::HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return U16(text);
}

// Returns the name of a window's system class.
inline std::wstring ClassOf(::HWND window) {
  wchar_t name[64] = {};
  const int length = GetClassNameW(window, name, 64);
  return {name, static_cast<std::size_t>(std::max(length, 0))};
}

}  // namespace orvanta::platform::win32
