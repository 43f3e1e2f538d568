// The Win32 window behind a form: a top-level window made from the form description resource.
#pragma once

#include <platform/forms.h>

#include "form_settings.h"
#include "text_win32.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::platform::win32 {

// The colours of the active style; `active` is false in the system's look.
struct Theme {
  bool active = false;
  COLORREF window = 0;
  COLORREF text = 0;
  COLORREF edit = 0;
  COLORREF status = 0;
};
// Returns the style the forms draw with.
Theme& ActiveTheme();

class FormWindow {
 public:
  // Makes the hidden window from the description resource named `resource`; throws on failure.
  static std::unique_ptr<FormWindow> Load(std::string_view resource);
  // Makes the hidden window from a description already read.
  explicit FormWindow(FormDescription description);
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;
  ~FormWindow();

  ::HWND Window() const { return window_; }
  HWND Handle() const { return reinterpret_cast<HWND>(window_); }
  // Returns the form behind a window handle, or null when the window is no form.
  static FormWindow* FromWindow(::HWND window);
  static FormWindow* FromHandle(HWND handle) { return FromWindow(reinterpret_cast<::HWND>(handle)); }

  // Returns the control named `name`, created from the description with the system class
  // `window_class`; throws when the form has none such.
  ::HWND Control(std::string_view name, std::wstring_view window_class) const;
  // Returns the description the window was made from.
  const FormDescription& Description() const { return description_; }

  void BindMessage(unsigned msg, std::function<void(TMessage&)> handler);
  void BindTimer(UINT_PTR id, std::function<void()> tick);
  void UnbindTimer(UINT_PTR id);
  // Closing or destroying the window ends the message loop from now on.
  void SetQuitOnDestroy(bool quit) { quitOnDestroy_ = quit; }

 private:
  static LRESULT CALLBACK WindowProcedure(::HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  // Each returns the message's result when it handled the message.
  std::optional<LRESULT> HandleFocus(UINT msg, WPARAM wparam);
  std::optional<LRESULT> HandlePaint(UINT msg, WPARAM wparam, LPARAM lparam);
  std::optional<LRESULT> HandleTips(UINT msg, LPARAM lparam);
  void CreateControls();
  void FitLabels();
  void CreateTips();
  void FocusFirst();

  FormDescription description_;
  ::HWND window_ = nullptr;
  HFONT font_ = nullptr;
  std::map<int, HFONT> labelFonts_;  // the labels' fonts at sizes other than the design's
  HBRUSH windowBrush_ = nullptr;
  HBRUSH editBrush_ = nullptr;
  ::HWND focus_ = nullptr;
  ::HWND tips_ = nullptr;
  std::wstring tipText_;  // the text of the tooltip on screen
  bool quitOnDestroy_ = false;
  std::map<std::string, ::HWND, std::less<>> controls_;
  std::map<unsigned, std::function<void(TMessage&)>> handlers_;
  std::map<UINT_PTR, std::function<void()>> timers_;
};

// Shows the text of a status bar's simple panel, for the eye and for assistive technology.
void SetStatusText(::HWND bar, std::u16string_view text);

// Makes the form's font: `height` as the description gives it, negative for a character height.
HFONT MakeFont(int height, const std::u16string& family);

// Handles one message as the application's loop does: Tab and the arrow keys move between a
// form's controls, everything else is dispatched to its window.
void DispatchLoopMessage(MSG& message);
// Handles the messages waiting in the thread's queue; returns false once WM_QUIT was among them.
bool ProcessMessages();

inline constexpr wchar_t kStaticClass[] = L"STATIC";
inline constexpr wchar_t kEditClass[] = L"EDIT";

}  // namespace orvanta::platform::win32

namespace orvanta::platform {

// What a TForm holds: its window, which the controls and timers of the form reach.
struct TForm::Impl {
  std::unique_ptr<win32::FormWindow> window;
};

}  // namespace orvanta::platform
