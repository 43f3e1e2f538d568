// The Win32 window behind a form: a top-level window made from the form description resource.
#pragma once

#include <platform/forms.h>

#include "form_description.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace orvanta::platform::win32 {

// Conversions between the layer's UTF-16 text and the system's wide strings.
inline std::wstring Wide(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}
inline std::u16string U16(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// Returns a window's text.
std::u16string WindowText(::HWND window);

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
  void SetQuitOnDestroy(bool quit) { quit_on_destroy_ = quit; }

 private:
  static LRESULT CALLBACK WindowProcedure(::HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT msg, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  void FitLabels();
  void FocusFirst();

  FormDescription description_;
  ::HWND window_ = nullptr;
  HFONT font_ = nullptr;
  HFONT label_font_ = nullptr;
  HBRUSH window_brush_ = nullptr;
  HBRUSH edit_brush_ = nullptr;
  ::HWND focus_ = nullptr;
  bool quit_on_destroy_ = false;
  std::map<std::string, ::HWND, std::less<>> controls_;
  std::map<unsigned, std::function<void(TMessage&)>> handlers_;
  std::map<UINT_PTR, std::function<void()>> timers_;
};

// Handles one message as the application's loop does: Tab and the arrow keys move between a
// form's controls, everything else is dispatched to its window.
void DispatchLoopMessage(MSG& message);
// Handles the messages waiting in the thread's queue; returns false once WM_QUIT was among them.
bool ProcessMessages();

}  // namespace orvanta::platform::win32
