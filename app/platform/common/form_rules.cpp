// The layout rules of forms: the frame's buttons and the labels' font and place.
#include "form_rules.h"

#include <algorithm>

namespace orvanta::platform {

BorderIcons ParseBorderIcons(const std::optional<std::u16string>& property) {
  if (!property) return {true, true, true};
  BorderIcons icons;
  const std::u16string_view list = *property;
  std::size_t pos = 0;
  while (true) {
    const std::size_t comma = list.find(u',', pos);
    const std::u16string_view icon =
        list.substr(pos, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - pos);
    if (icon == u"biSystemMenu") icons.systemMenu = true;
    if (icon == u"biMinimize") icons.minimize = true;
    if (icon == u"biMaximize") icons.maximize = true;
    if (comma == std::u16string_view::npos) return icons;
    pos = comma + 1;
  }
}

LabelFit FitLabel(const FormRect& designed, int design, const std::function<int(int size)>& advance) {
  constexpr int kSmallest = 7;
  const int right = designed.x + designed.width;
  // The room left of the right edge; a label designed past the left edge keeps its own width.
  const int room = std::max(right, designed.width);
  int size = design;
  int width = advance(size);
  while (width > room && size > kSmallest) width = advance(--size);
  width = std::max(width, designed.width);
  return {size, {right - width, designed.y, width, designed.height}};
}

FormRect LabelRect(const FormRect& designed, int font_height) {
  if (font_height <= designed.height) return designed;
  return {designed.x, designed.y + designed.height / 2 - font_height / 2, designed.width, font_height};
}

}  // namespace orvanta::platform
