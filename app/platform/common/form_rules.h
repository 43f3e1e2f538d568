// How a form's description is laid out on a window, whatever draws it.
#pragma once

#include "form_description.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvanta::platform {

// The buttons a form's frame carries.
struct BorderIcons {
  bool systemMenu = false;
  bool minimize = false;
  bool maximize = false;

  friend bool operator==(const BorderIcons&, const BorderIcons&) = default;
};

// Reads a form's "BorderIcons" property, a comma-separated list of biSystemMenu, biMinimize and
// biMaximize; a form without the property has all three.
BorderIcons ParseBorderIcons(const std::optional<std::u16string>& property);

// A label's caption and the width it was designed for.
struct LabelText {
  std::u16string_view caption;
  int width = 0;
};

// Returns the font size for a form's labels: the largest from `design` down to 7 pixels at which
// every caption, measured by `advance(size, caption)`, fits its designed width; 7 when none does.
int FittingLabelSize(int design, std::span<const LabelText> labels,
                     const std::function<int(int size, std::u16string_view caption)>& advance);

// Returns where a label goes once its font is `font_height` pixels tall: a taller font grows it
// around its designed middle rather than clipping it.
FormRect LabelRect(const FormRect& designed, int font_height);

}  // namespace orvanta::platform
