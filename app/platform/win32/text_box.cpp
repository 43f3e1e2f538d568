// The box for long texts: a read-only edit control, which wraps anywhere and scrolls, in a
// dialog sized to the work area.
#include "text_box.h"

#include "failure_texts.h"
#include "text_win32.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace orvanta::platform::win32 {
namespace {

constexpr int kTextId = 100;
constexpr int kIconId = 101;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr UINT kMeasure = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;

// The work area of the monitor the box belongs on.
RECT WorkArea(::HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

// The font the system's message boxes use, deleted with the object.
struct MessageFont {
  MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      font = CreateFontIndirectW(&metrics.lfMessageFont);
    }
  }
  MessageFont(const MessageFont&) = delete;
  MessageFont& operator=(const MessageFont&) = delete;
  ~MessageFont() {
    if (font != nullptr) DeleteObject(font);
  }
  HFONT font = nullptr;
};

// Returns the size the text takes in the font: on one line per line break, or wrapped at
// `width` with `flags`.
SIZE Measure(HFONT font, const std::wstring& text, int width, UINT flags) {
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kMeasure | flags);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {r.right - r.left, std::max<LONG>(r.bottom - r.top, metrics.tmHeight)};
}

// An edit control breaks lines only at CR LF.
std::wstring WithCrLf(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) out += L'\r';
    out += static_cast<wchar_t>(text[i]);
  }
  return out;
}

struct BoxText {
  std::wstring caption;
  std::wstring text;
  bool errorIcon;
  MessageFont font;
};

HWND Child(HWND dialog, const wchar_t* window_class, const wchar_t* text, DWORD style, int id, HFONT font) {
  HWND child = CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (child != nullptr && font != nullptr) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// Makes the controls and lays the box out in the work area.
BOOL Lay(HWND dialog, BoxText& box) {
  SetWindowTextW(dialog, box.caption.c_str());
  const HFONT font = box.font.font;
  const RECT area = WorkArea(GetWindow(dialog, GW_OWNER));
  const int margin = 11;
  const int icon_size = box.errorIcon ? GetSystemMetrics(SM_CXICON) : 0;
  const int icon_room = box.errorIcon ? icon_size + margin : 0;
  const std::wstring ok = Wide(kOkButtonText);
  const SIZE ok_text = Measure(font, ok, 0, DT_SINGLELINE);
  const SIZE button{std::max<LONG>(75, ok_text.cx + 24), ok_text.cy + 10};
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, kDialogStyle, FALSE, WS_EX_DLGMODALFRAME);
  const int frame_width = frame.right - frame.left;
  const int frame_height = frame.bottom - frame.top;

  // As wide as the text's longest line, at most three quarters of the work area; as tall as the
  // work area allows.
  const int area_width = area.right - area.left;
  const int area_height = area.bottom - area.top;
  const int max_text_width = area_width * 3 / 4 - frame_width - 2 * margin - icon_room;
  const int max_text_height = area_height - frame_height - 3 * margin - button.cy;
  const int scroll_width = GetSystemMetrics(SM_CXVSCROLL);
  int text_width = std::clamp<int>(Measure(font, box.text, 0, 0).cx + 4, button.cx, max_text_width);

  DWORD edit_style = ES_MULTILINE | ES_READONLY | WS_TABSTOP;
  HWND edit = Child(dialog, L"EDIT", L"", edit_style, kTextId, font);
  if (edit == nullptr) return FALSE;
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  SetWindowPos(edit, nullptr, 0, 0, text_width, max_text_height, SWP_NOZORDER | SWP_NOMOVE);
  SetWindowTextW(edit, box.text.c_str());
  const int line_height = Measure(font, L"X", 0, DT_SINGLELINE).cy;
  const auto lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
  int text_height = std::max(lines * line_height, icon_size);
  if (text_height > max_text_height) {
    // Too tall even so: the same text with a scroll bar beside it.
    DestroyWindow(edit);
    edit = Child(dialog, L"EDIT", L"", edit_style | WS_VSCROLL, kTextId, font);
    if (edit == nullptr) return FALSE;
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    SetWindowTextW(edit, box.text.c_str());
    text_width += scroll_width;
    text_height = max_text_height;
  }
  const int client_width = 2 * margin + icon_room + text_width;
  const int client_height = 3 * margin + text_height + button.cy;
  SetWindowPos(edit, nullptr, margin + icon_room, margin, text_width, text_height, SWP_NOZORDER);
  if (box.errorIcon) {
    HWND icon = Child(dialog, L"STATIC", L"", SS_ICON, kIconId, nullptr);
    if (icon != nullptr) {
      SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_ERROR)), 0);
      SetWindowPos(icon, nullptr, margin, margin, icon_size, icon_size, SWP_NOZORDER);
    }
  }
  HWND button_window = Child(dialog, L"BUTTON", ok.c_str(), BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, font);
  if (button_window == nullptr) return FALSE;
  SetWindowPos(button_window, nullptr, (client_width - button.cx) / 2, 2 * margin + text_height, button.cx, button.cy,
               SWP_NOZORDER);

  // Centred in the work area.
  const int width = client_width + frame_width;
  const int height = client_height + frame_height;
  SetWindowPos(dialog, nullptr, area.left + (area_width - width) / 2, area.top + (area_height - height) / 2, width,
               height, SWP_NOZORDER);
  SetFocus(button_window);
  return TRUE;
}

INT_PTR CALLBACK BoxProcedure(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG:
      if (!Lay(dialog, *reinterpret_cast<BoxText*>(lparam))) EndDialog(dialog, -1);
      return FALSE;  // the focus is on the button
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool FitsMessageBox(::HWND owner, std::u16string_view text) {
  // The system's box wraps only between words, and grows as tall as its text: it fits when the
  // text, wrapped at half the work area's width, is no wider than that and half as tall.
  const RECT area = WorkArea(owner);
  const int width = (area.right - area.left) / 2;
  const MessageFont font;
  const SIZE size = Measure(font.font, WithCrLf(text), width, DT_WORDBREAK);
  return size.cx <= width && size.cy <= (area.bottom - area.top) / 2;
}

bool ShowTextBox(::HWND owner, std::u16string_view caption, std::u16string_view text, bool error_icon) {
  BoxText box{std::wstring(Wide(caption)), WithCrLf(text), error_icon, {}};
  // A dialog template with no controls; they are made when it starts, to the text's measure.
  alignas(4) std::array<WORD, 16> dialog_template{};
  DLGTEMPLATE header{};
  header.style = kDialogStyle;
  header.dwExtendedStyle = WS_EX_DLGMODALFRAME;
  std::memcpy(dialog_template.data(), &header, sizeof header);  // then no menu, class or title
  if (error_icon) MessageBeep(MB_ICONERROR);
  const INT_PTR result = DialogBoxIndirectParamW(
      GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog_template.data()), owner,
      &BoxProcedure, reinterpret_cast<LPARAM>(&box));
  return result > 0;
}

}  // namespace orvanta::platform::win32
