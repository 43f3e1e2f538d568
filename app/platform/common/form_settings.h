// What a form's description means beyond its layout: the font, the frame's buttons, the timers
// and the status line's text, read once for every backend.
#pragma once

#include "form_description.h"
#include "form_rules.h"

#include <string>
#include <string_view>

namespace orvanta::platform {

// The form's font: `height` as the description gives it, negative for a character height.
struct FormFont {
  int height = 0;
  std::u16string family;

  friend bool operator==(const FormFont&, const FormFont&) = default;
};

// The design font when the description names none.
inline constexpr int kDefaultFontHeight = -11;
inline constexpr std::u16string_view kDefaultFontFamily = u"Tahoma";

// What the form itself is made with.
struct FormSettings {
  FormFont font;
  BorderIcons borderIcons;

  friend bool operator==(const FormSettings&, const FormSettings&) = default;
};

// Returns the form's settings: "FontHeight" and the font's family, with the design font for
// what is absent, and "BorderIcons".
FormSettings FormSettingsOf(const WidgetDescription& form);

// A timer's state when the form is made.
struct TimerSettings {
  int interval = 1000;
  bool enabled = false;

  friend bool operator==(const TimerSettings&, const TimerSettings&) = default;
};

// Returns the settings of the timer named `timer`, properties of the form: "<timer>.Interval"
// in milliseconds (1000 when absent) and "<timer>.Enabled".
TimerSettings TimerSettingsOf(const WidgetDescription& form, std::string_view timer);

// Returns the text a status bar shows in its simple panel when the form is made.
std::u16string StatusTextOf(const WidgetDescription& bar);

}  // namespace orvanta::platform
