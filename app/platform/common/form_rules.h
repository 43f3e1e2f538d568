// How a form's description is laid out on a window, whatever draws it.
#pragma once

#include "form_description.h"

#include <functional>
#include <optional>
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

// Where a right-justified label that sizes itself to its caption goes, and its font size.
struct LabelFit {
  int size = 0;
  FormRect rect;

  friend bool operator==(const LabelFit&, const LabelFit&) = default;
};

// Fits a label whose caption is `advance(size)` pixels wide at a font of `size` pixels. At the
// design size it keeps its designed right edge and grows to the left as far as its caption needs,
// never narrower than designed. Only a caption that would then reach past the client area's left
// edge (x = 0) gets a smaller size: the largest at which it fits there, down to 7 pixels.
LabelFit FitLabel(const FormRect& designed, int design, const std::function<int(int size)>& advance);

// Returns where a label goes once its font is `font_height` pixels tall: a taller font grows it
// around its designed middle rather than clipping it.
FormRect LabelRect(const FormRect& designed, int font_height);

}  // namespace orvanta::platform
