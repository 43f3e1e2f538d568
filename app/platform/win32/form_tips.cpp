// The boxes' tooltips: each shows its box's whole text, whose end a narrow box keeps out of sight.
#include "form_window.h"

#include <commctrl.h>

namespace orvanta::platform::win32 {

void FormWindow::CreateTips() {
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (tips_ == nullptr) return;  // a form without tooltips still works
  for (const auto& [name, child] : controls_) {
    if (lstrcmpiW(ClassOf(child).c_str(), kEditClass) != 0) continue;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(child);
    tool.lpszText = LPSTR_TEXTCALLBACKW;  // asked for when shown, so it is always the box's text
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

std::optional<LRESULT> FormWindow::HandleTips(UINT msg, LPARAM lparam) {
  if (msg != WM_NOTIFY || tips_ == nullptr) return std::nullopt;
  auto* header = reinterpret_cast<NMHDR*>(lparam);
  if (header->hwndFrom != tips_ || header->code != TTN_GETDISPINFOW) return std::nullopt;
  tipText_ = Wide(WindowText(reinterpret_cast<::HWND>(header->idFrom)));
  reinterpret_cast<NMTTDISPINFOW*>(lparam)->lpszText = tipText_.data();
  return 0;
}

}  // namespace orvanta::platform::win32
