// The system's reasons on Windows as the walk and the lists show them.
#include "walk_system.h"

#include <orvanta/text.h>

#include <orvanta/test/cases.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace orvanta::scan {
namespace {

// The system's text as FormatMessageW gives it, nothing taken off.
std::u16string UntouchedSystemText(DWORD error) {
  wchar_t buffer[1024];
  const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        buffer, 1024, nullptr);
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), length);
}

bool ClosesASentence(char16_t c) { return c <= u' ' || c == u'.' || c == u'\u3002'; }

TEST(SystemMessage, IsTheSystemsTextWithoutWhatClosesIt) {
  // In English the texts end in ". \r\n" or ".\r\n", in Japanese in "。\r\n": the reason is the
  // text up to there, with nothing else lost, as a POSIX reason is.
  const DWORD errors[] = {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                          ERROR_INVALID_NAME};
  for (const DWORD error : errors) {
    const std::u16string untouched = UntouchedSystemText(error);
    ASSERT_FALSE(untouched.empty()) << error;
    const std::string message = walk_system::SystemMessage(error);
    const std::u16string reason = DecodeBytes(message, "UTF-8");
    ASSERT_FALSE(reason.empty()) << error;
    EXPECT_FALSE(ClosesASentence(reason.back())) << error << ": " << test::Printable(message);
    EXPECT_TRUE(untouched.starts_with(reason)) << error << ": " << test::Printable(message);
    for (const char16_t c : untouched.substr(reason.size())) {
      EXPECT_TRUE(ClosesASentence(c)) << error << ": lost U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST(SystemMessage, NamesACodeTheSystemHasNoTextFor) {
  EXPECT_EQ(walk_system::SystemMessage(0x2000FFFFu), "error " + std::to_string(0x2000FFFFu));
}

}  // namespace
}  // namespace orvanta::scan
