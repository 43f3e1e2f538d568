// The controls of a form: STATIC, EDIT and status bar children made from its description, in
// tab order, with the labels' font fitted to their captions.
#include "form_window.h"

#include "failure_texts.h"
#include "form_rules.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <commctrl.h>

#include <cstdlib>
#include <map>
#include <string>

namespace orvanta::platform::win32 {

HFONT MakeFont(int height, const std::u16string& family) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(family).c_str());
}

void SetStatusText(::HWND bar, std::u16string_view text) {
  const std::wstring wide = Wide(text);
  SendMessageW(bar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
  // The first part, out of sight in simple mode, holds it too: it is the bar's window text, which
  // assistive technology reads.
  SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void FormWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const WidgetDescription& control : description_.controls) {
    const FormRect& r = control.geometry;
    ::HWND child = nullptr;
    if (control.className == "QLabel") {
      child = CreateWindowExW(0, kStaticClass, Wide(control.Text("text").value_or(u"")).c_str(),
                              WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX, r.x, r.y, r.width, r.height,
                              window_, nullptr, instance, nullptr);
    } else if (control.className == "QLineEdit") {
      DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
      if (control.Flag("readOnly")) style |= ES_READONLY;
      child = CreateWindowExW(WS_EX_CLIENTEDGE, kEditClass, Wide(control.Text("text").value_or(u"")).c_str(), style,
                              r.x, r.y, r.width, r.height, window_, nullptr, instance, nullptr);
      if (child != nullptr) SendMessageW(child, EM_SETLIMITTEXT, 0, 0);  // paths are not cut
    } else if (control.className == "QStatusBar") {
      child = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, r.x, r.y, r.width,
                              r.height, window_, nullptr, instance, nullptr);
      if (child != nullptr) {
        SendMessageW(child, SB_SIMPLE, TRUE, 0);
        SetStatusText(child, StatusTextOf(control));
        if (ActiveTheme().active) SendMessageW(child, SB_SETBKCOLOR, 0, static_cast<LPARAM>(ActiveTheme().status));
        // The bar's height follows the system's status font; it is asked for the designed one.
        SendMessageW(child, SB_SETMINHEIGHT, static_cast<WPARAM>(std::max(r.height - 2 * GetSystemMetrics(SM_CYBORDER), 0)), 0);
        SendMessageW(child, WM_SIZE, 0, 0);
      }
    } else {
      throw EReadError(ControlKindUnsupportedText(control.name, control.className));
    }
    if (child == nullptr) throw EOutOfResources(ControlNotCreatedText(control.name));
    if (control.className != "QStatusBar") SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    controls_[control.name] = child;
  }
  // The tab order is the order of the children: they are arranged as the description lists them,
  // each box right after the label that names it, which is where assistive technology looks for
  // a box's name.
  std::map<std::string, ::HWND, std::less<>> label_of;
  for (const WidgetDescription& control : description_.controls) {
    if (control.className != "QLabel") continue;
    if (const std::optional<std::u16string> buddy = control.Text("buddy")) {
      label_of[ToUtf8(*buddy)] = controls_.at(control.name);
    }
  }
  ::HWND previous = nullptr;
  const auto place_after_previous = [&](::HWND child) {
    if (previous != nullptr) SetWindowPos(child, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = child;
  };
  for (const std::string& name : description_.tabOrder) {
    const auto found = controls_.find(name);
    if (found == controls_.end()) continue;
    if (const auto label = label_of.find(name); label != label_of.end()) place_after_previous(label->second);
    place_after_previous(found->second);
  }
  FitLabels();
  CreateTips();
}

// A label keeps the form's font at its designed size and grows to the left when its caption is
// wider than designed; it shrinks only where it would leave the window.
void FormWindow::FitLabels() {
  const FormFont design_font = FormSettingsOf(description_.form).font;
  const int design = std::abs(design_font.height);
  const std::u16string& family = design_font.family;
  const auto font_of = [&](int size) {
    if (size == design) return font_;
    HFONT& font = labelFonts_[size];
    if (font == nullptr) font = MakeFont(-size, family);
    return font;
  };
  HDC dc = GetDC(window_);
  for (const WidgetDescription& control : description_.controls) {
    if (control.className != "QLabel") continue;
    const ::HWND label = controls_.at(control.name);
    const std::wstring caption = Wide(control.Text("text").value_or(u""));
    const LabelFit fit = FitLabel(control.geometry, design, [&](int size) {
      const HGDIOBJ old = SelectObject(dc, font_of(size));
      SIZE extent{};
      GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
      SelectObject(dc, old);
      return static_cast<int>(extent.cx);
    });
    const HFONT chosen = font_of(fit.size);
    TEXTMETRICW metrics{};
    const HGDIOBJ old = SelectObject(dc, chosen);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    const FormRect placed = LabelRect(fit.rect, static_cast<int>(metrics.tmHeight));
    if (placed != control.geometry) {
      SetWindowPos(label, nullptr, placed.x, placed.y, placed.width, placed.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ReleaseDC(window_, dc);
}

}  // namespace orvanta::platform::win32
