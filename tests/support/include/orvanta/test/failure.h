// Checks that an action fails with one kind of the library's exceptions and one exact message.
#pragma once

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

namespace orvanta::test {

// Returns success when `action` raises a `Kind` whose message is `message`; otherwise says what
// it raised instead, or that it raised nothing.
//   EXPECT_TRUE(Raises<EReadError>([&] { ScanHeader(path); }, u"ストリームからの読み取りエラー"));
template <class Kind>
testing::AssertionResult Raises(const std::function<void()>& action, std::u16string_view message) {
  try {
    action();
  } catch (const Kind& e) {
    if (e.Message() == message) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the message is \"" << e.what() << "\", not \"" << ToUtf8(message)
                                       << "\"";
  } catch (const Exception& e) {
    return testing::AssertionFailure() << "raised " << typeid(e).name() << " (\"" << e.what()
                                       << "\") instead of " << typeid(Kind).name();
  }
  return testing::AssertionFailure() << "no failure";
}

// Returns the message of the library failure that `action` raises; a test without one fails.
inline std::u16string FailureMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return std::u16string(e.Message());
  }
  ADD_FAILURE() << "no failure";
  return {};
}

}  // namespace orvanta::test
