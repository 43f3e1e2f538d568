// What each backend does for the portable half of the application object: only its system's part.
#pragma once

#include <string>
#include <vector>

namespace orvanta::platform::backend {

// Returns whether the window system can be brought up; when it cannot, says so on standard
// error first.
bool CanStart();
// Gives the window system what it keeps for the whole program, such as its icon and version.
void Initialize();
// Returns the style sheets the program carries, as stored.
std::vector<std::string> CarriedStyleSheets();
// Draws the forms with `sheet` from now on.
void ApplyStyleSheet(const std::string& sheet);

}  // namespace orvanta::platform::backend
