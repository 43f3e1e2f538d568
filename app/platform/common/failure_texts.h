// The texts the desktop layer shows when something fails, and how a failure becomes one.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace orvanta::platform {

inline constexpr std::u16string_view kNoTimerText = u"タイマーを取得できません";
// The caption of the last-resort box, shown when start-up itself fails.
inline constexpr std::u16string_view kStartupFailureCaption = u"アプリケーションエラー";
// The caption and the one button of the box that reports an unknown style.
inline constexpr std::u16string_view kStyleErrorCaption = u"エラー";
inline constexpr std::u16string_view kCloseButtonText = u"閉じる(&C)";
inline constexpr std::u16string_view kOkButtonText = u"OK";

// Returns the text for a form description the program does not carry.
std::u16string FormNotFoundText(std::string_view resource);
// Returns the text for a form description that cannot be read.
std::u16string FormUnreadableText(std::string_view resource);
// Returns the text for a control the form's description lacks.
std::u16string MissingControlText(std::string_view name);
// Returns the text for a style the program does not carry.
std::u16string StyleNotFoundText(std::u16string_view name);
// The text for a window the system does not make.
inline constexpr std::u16string_view kWindowNotCreatedText = u"ウィンドウを作成できません";
// Returns the text for a window class the system does not register.
std::u16string WindowClassNotRegisteredText(std::u16string_view name);
// Returns the text for a control the system does not make.
std::u16string ControlNotCreatedText(std::string_view name);
// Returns the text for a control of a kind the backend cannot make.
std::u16string ControlKindUnsupportedText(std::string_view name, std::string_view kind);

// Returns the text the error box shows for a failure's message: "." appended when the last
// code unit is above ".".
std::u16string ErrorBoxText(std::u16string_view message);

// Returns the text a failure carries for the user: an Exception's message, otherwise what() as
// UTF-8.
std::u16string MessageOf(const std::exception& error);

// Returns the message of the failure being handled, empty when it is no std::exception; call it
// only inside a catch block.
std::u16string CurrentFailureMessage();

}  // namespace orvanta::platform
