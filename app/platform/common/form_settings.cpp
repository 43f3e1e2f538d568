// The meaning of a form's properties, the same for every window system.
#include "form_settings.h"

namespace orvanta::platform {

FormSettings FormSettingsOf(const WidgetDescription& form) {
  return {{form.Number("FontHeight", kDefaultFontHeight), form.Text("font").value_or(std::u16string(kDefaultFontFamily))},
          ParseBorderIcons(form.Text("BorderIcons"))};
}

TimerSettings TimerSettingsOf(const WidgetDescription& form, std::string_view timer) {
  const std::string prefix = std::string(timer) + '.';
  return {form.Number(prefix + "Interval", TimerSettings{}.interval), form.Flag(prefix + "Enabled")};
}

std::u16string StatusTextOf(const WidgetDescription& bar) { return bar.Text("SimpleText").value_or(u""); }

}  // namespace orvanta::platform
