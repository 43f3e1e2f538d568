// A form's colours: the active style's background, text and edit colours, or the system's look.
#include "form_window.h"

namespace orvanta::platform::win32 {

Theme& ActiveTheme() {
  static Theme theme;
  return theme;
}

std::optional<LRESULT> FormWindow::HandlePaint(UINT msg, WPARAM wparam, LPARAM lparam) {
  const Theme& theme = ActiveTheme();
  if (!theme.active || windowBrush_ == nullptr) return std::nullopt;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window_, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, windowBrush_);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      const bool edit = lstrcmpiW(ClassOf(reinterpret_cast<::HWND>(lparam)).c_str(), kEditClass) == 0;
      SetTextColor(dc, theme.text);
      SetBkColor(dc, edit ? theme.edit : theme.window);
      return reinterpret_cast<LRESULT>(edit ? editBrush_ : windowBrush_);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace orvanta::platform::win32
