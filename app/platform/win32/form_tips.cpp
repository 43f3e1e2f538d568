// The boxes' tooltips: each shows its box's whole text, whose end a narrow box keeps out of sight.
#include "form_window.h"

#include <commctrl.h>

#include <algorithm>

namespace orvanta::platform::win32 {
namespace {

// Returns the text in lines that fit `width` in the tooltip's font, each ending after a
// separator or a blank where one is near its end. The system breaks a tooltip's lines only
// between words, and a path is one long word. Only shown: a tooltip's text is never copied.
std::wstring InLines(::HWND tips, const std::wstring& text, int width) {
  if (width <= 0) return text;
  HDC dc = GetDC(tips);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(tips, WM_GETFONT, 0, 0)));
  std::wstring out;
  for (std::size_t pos = 0; pos < text.size();) {
    constexpr std::size_t kMeasured = 2048;  // far more than a line holds
    const std::size_t left = std::min(text.size() - pos, kMeasured);
    int fit = 0;
    SIZE size{};
    if (!GetTextExtentExPointW(dc, text.data() + pos, static_cast<int>(left), width, &fit, nullptr, &size) ||
        static_cast<std::size_t>(fit) >= text.size() - pos) {
      out.append(text, pos);
      break;
    }
    std::size_t cut = static_cast<std::size_t>(std::max(fit, 1));
    for (std::size_t k = cut; k > cut / 2; --k) {
      const wchar_t c = text[pos + k - 1];
      if (c == L'\\' || c == L'/' || c == L' ') {
        cut = k;
        break;
      }
    }
    if (cut > 1 && IS_HIGH_SURROGATE(text[pos + cut - 1])) --cut;  // a pair stays together
    out.append(text, pos, cut);
    out += L"\r\n";
    pos += cut;
  }
  SelectObject(dc, old);
  ReleaseDC(tips, dc);
  return out;
}

}  // namespace

void FormWindow::CreateTips() {
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (tips_ == nullptr) return;  // a form without tooltips still works
  // A long path wraps instead of running off the screen: at most half the work area wide.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, (monitor.rcWork.right - monitor.rcWork.left) / 2);
  }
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
  // A little narrower than the tooltip's widest, which its own margins take from.
  const auto width = static_cast<int>(SendMessageW(tips_, TTM_GETMAXTIPWIDTH, 0, 0)) - 8;
  tipText_ = InLines(tips_, Wide(WindowText(reinterpret_cast<::HWND>(header->idFrom))), width);
  reinterpret_cast<NMTTDISPINFOW*>(lparam)->lpszText = tipText_.data();
  return 0;
}

}  // namespace orvanta::platform::win32
