// A box for a text too large for the system's message box, which grows with its text past the
// edges of the screen.
#pragma once

#include <windows.h>

#include <string_view>

namespace orvanta::platform::win32 {

// Returns true when the system's message box shows the text within the work area, as far as
// measuring it can tell.
bool FitsMessageBox(::HWND owner, std::u16string_view text);

// Shows the text in a box no larger than the work area, with the error icon when asked for and
// one OK button: the text wraps, anywhere in a word when it must, and scrolls when it is still
// too tall. Returns false when the box could not be made.
bool ShowTextBox(::HWND owner, std::u16string_view caption, std::u16string_view text, bool error_icon);

}  // namespace orvanta::platform::win32
