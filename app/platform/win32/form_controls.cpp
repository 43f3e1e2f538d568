// The controls of a form: STATIC, EDIT and status bar children made from its description, in
// tab order, with the labels' font fitted to their captions.
#include "form_window.h"

#include "form_rules.h"

#include <orvanta/header.h>
#include <orvanta/text.h>

#include <commctrl.h>

#include <cstdlib>
#include <vector>

namespace orvanta::platform::win32 {

HFONT MakeFont(int height, const std::u16string& family) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(family).c_str());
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
        SendMessageW(child, SB_SETTEXTW, SB_SIMPLEID,
                     reinterpret_cast<LPARAM>(Wide(control.Text("SimpleText").value_or(u"")).c_str()));
        if (ActiveTheme().active) SendMessageW(child, SB_SETBKCOLOR, 0, static_cast<LPARAM>(ActiveTheme().status));
        // The bar's height follows the system's status font; it is asked for the designed one.
        SendMessageW(child, SB_SETMINHEIGHT, static_cast<WPARAM>(std::max(r.height - 2 * GetSystemMetrics(SM_CYBORDER), 0)), 0);
        SendMessageW(child, WM_SIZE, 0, 0);
      }
    } else {
      throw EFOpenError(u"コントロール " + PathFromNative(control.name) + u" の種類 " +
                        PathFromNative(control.className) + u" は作れません");
    }
    if (child == nullptr) throw EOutOfResources(u"コントロール " + PathFromNative(control.name) + u" を作成できません");
    if (control.className != "QStatusBar") SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    controls_[control.name] = child;
  }
  // The tab order is the order of the children: they are arranged as the description lists them.
  ::HWND previous = nullptr;
  for (const std::string& name : description_.tabOrder) {
    const auto found = controls_.find(name);
    if (found == controls_.end()) continue;
    if (previous != nullptr) {
      SetWindowPos(found->second, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    previous = found->second;
  }
  FitLabels();
}

// Glyphs of the fallback fonts may be wider than the design font's: the labels get the largest
// size at which every caption fits its designed width.
void FormWindow::FitLabels() {
  std::vector<std::pair<::HWND, const WidgetDescription*>> labels;
  std::vector<std::u16string> captions;
  for (const WidgetDescription& control : description_.controls) {
    if (control.className != "QLabel") continue;
    labels.emplace_back(controls_.at(control.name), &control);
    captions.push_back(control.Text("text").value_or(u""));
  }
  if (labels.empty()) return;
  std::vector<LabelText> texts;
  for (std::size_t i = 0; i < labels.size(); ++i) texts.push_back({captions[i], labels[i].second->geometry.width});

  const int design = std::abs(description_.form.Number("FontHeight", kDefaultFontHeight));
  const std::u16string family = description_.form.Text("font").value_or(std::u16string(kDefaultFontFamily));
  HDC dc = GetDC(window_);
  // One font is made for each size tried, and kept while its captions are measured.
  HFONT measuring = nullptr;
  int measuring_size = 0;
  const auto font_of = [&](int size) {
    if (size == design) return font_;
    if (size != measuring_size) {
      if (measuring != nullptr) DeleteObject(measuring);
      measuring = MakeFont(-size, family);
      measuring_size = size;
    }
    return measuring;
  };
  const int size = FittingLabelSize(design, texts, [&](int candidate, std::u16string_view caption) {
    const HGDIOBJ old = SelectObject(dc, font_of(candidate));
    const std::wstring text = Wide(caption);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    return static_cast<int>(extent.cx);
  });
  const HFONT chosen = font_of(size);
  if (measuring != nullptr && measuring != chosen) DeleteObject(measuring);
  TEXTMETRICW metrics{};
  const HGDIOBJ old = SelectObject(dc, chosen);
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  if (chosen != font_) labelFont_ = chosen;

  for (const auto& [label, control] : labels) {
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    const FormRect& designed = control->geometry;
    const FormRect placed = LabelRect(designed, static_cast<int>(metrics.tmHeight));
    if (placed != designed) {
      SetWindowPos(label, nullptr, placed.x, placed.y, placed.width, placed.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

}  // namespace orvanta::platform::win32
