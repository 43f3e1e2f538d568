// The boxes the desktop layer shows, each backend drawing them with its system's own.
#pragma once

#include <string_view>

namespace orvanta::platform {

// Shows a failure with the error icon and one OK button, kept in front of the main window.
void ShowErrorBox(std::u16string_view caption, std::u16string_view text);
// Shows the failure that ended start-up, before or without any window of the program.
void ShowStartupFailureBox(std::u16string_view text);
// Shows that a style is not carried, with the error icon and one Close button.
void ShowStyleErrorBox(std::u16string_view text);

}  // namespace orvanta::platform
