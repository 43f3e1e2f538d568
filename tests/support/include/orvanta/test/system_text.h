// The system's own description of an error, asked for independently of the library, for the
// Windows suites that check the texts the library shows.
#pragma once

#include <windows.h>

#include <string>

namespace orvanta::test {

// Without the trailing full stop and line end the system adds.
inline std::u16string SystemText(DWORD error) {
  wchar_t buffer[1024];
  const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, buffer, 1024, nullptr);
  std::u16string text(reinterpret_cast<const char16_t*>(buffer), length);
  while (!text.empty() && (text.back() <= u' ' || text.back() == u'.')) text.pop_back();
  return text;
}

}  // namespace orvanta::test
