// Reads what a backend without style sheets takes from a style the program carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform {

// Returns the style's stored name, which its first line holds as "/* name */".
std::optional<std::string> StyleSheetName(std::string_view sheet);

// Returns whether the style's stored name is `name`, the letters A to Z in either case.
bool StyleSheetIsNamed(std::string_view sheet, std::u16string_view name);

// Returns the colour (0xRRGGBB) that the rule with exactly the selector `selector` gives the
// property `property` as "#rrggbb", if it does.
std::optional<std::uint32_t> StyleSheetColour(std::string_view sheet, std::string_view selector,
                                              std::string_view property);

}  // namespace orvanta::platform
