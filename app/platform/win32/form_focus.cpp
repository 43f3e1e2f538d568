// Keyboard focus of a form: it comes back to the control that had it, or goes to the first.
#include "form_window.h"

namespace orvanta::platform::win32 {

void FormWindow::FocusFirst() {
  if (focus_ != nullptr && IsWindow(focus_) && IsChild(window_, focus_)) {
    SetFocus(focus_);
    return;
  }
  if (::HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
}

std::optional<LRESULT> FormWindow::HandleFocus(UINT msg, WPARAM wparam) {
  switch (msg) {
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        focus_ = GetFocus();
      } else if (HIWORD(wparam) == 0) {
        FocusFirst();
      }
      return 0;
    case WM_SETFOCUS:
      FocusFirst();
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace orvanta::platform::win32
