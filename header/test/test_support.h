// Helpers shared by the header library's tests.
#pragma once

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <orvanta/test/cases.h>
#include <orvanta/test/failure.h>
#include <orvanta/test/sample_header.h>
#include <orvanta/test/temporary_folder.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::test {

inline std::vector<std::byte> Bytes(std::string_view text) {
  std::vector<std::byte> bytes(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
  return bytes;
}

// Returns a path as ScanHeader takes it: Windows names are UTF-16 already, POSIX names are bytes.
inline std::u16string NativePath(const std::filesystem::path& path) {
#ifdef _WIN32
  return std::u16string(reinterpret_cast<const char16_t*>(path.native().data()), path.native().size());
#else
  return PathFromNative(path.native());
#endif
}

}  // namespace orvanta::test

namespace orvanta {

inline void PrintTo(const HeaderInfo& info, std::ostream* os) {
  auto text = [](const std::optional<std::u16string>& t) {
    return t ? "\"" + test::Printable(*t) + "\"" : std::string("absent");
  };
  *os << "{found=" << info.found << ", fileVersion=" << text(info.fileVersion)
      << ", creatorVersion=" << text(info.creatorVersion) << "}";
}

}  // namespace orvanta
